#pragma once

// Measures and draws text. The application uses PangoTextEngine (Inter as
// the system font, emoji from Noto Color Emoji, symbols from Material Icons);
// unit tests use FixedTextEngine, whose every character has the same advance.
//
// Text is always plain: titles and addresses come from outside and are never
// read as markup.

#include <iosfwd>
#include <optional>
#include <string_view>

#include "Base/Geometry.hpp"
#include "UI/Font.hpp"
#include "UI/TextAlignment.hpp"
#include "UI/Truncation.hpp"

typedef struct _cairo cairo_t;

namespace ui {

struct TextRequest {
  std::string_view text;
  Font font;
  // The room across: longer lines wrap (or are truncated with "…" when the
  // line limit is reached). Nothing or infinity: lines are never broken.
  std::optional<double> width;
  // At most this many lines, the last one truncated at the tail with "…";
  // 0 means no limit. A limit of 1 keeps the text on one line.
  int lineLimit = 0;
  // Where the text loses characters to "…". `middle` applies to text kept on
  // one line (a line limit of 1); longer text is cut at the tail.
  Truncation truncation = Truncation::tail;
  // How wrapped lines stand across the width (the room across when given,
  // else the widest line), and the points added between lines.
  TextAlignment alignment = TextAlignment::leading;
  double lineSpacing = 0;
};

struct TextMetrics {
  base::Size size;       // whole pixels, never wider than the requested width
  int lines = 0;
  bool truncated = false;
  double baseline = 0;   // of the first line, from the top
  bool operator==(const TextMetrics&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextMetrics& m);

class TextEngine {
 public:
  virtual ~TextEngine() = default;

  virtual TextMetrics measure(const TextRequest& request) = 0;
  // Draws the text laid out exactly as `measure` laid it out, its top leading
  // corner at `origin`, in the current source of `cr`.
  virtual void draw(cairo_t* cr, const TextRequest& request, base::Point origin) = 0;
};

}  // namespace ui
