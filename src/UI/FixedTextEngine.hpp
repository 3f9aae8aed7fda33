#pragma once

// A text engine for unit tests: every character (Unicode scalar) advances
// half the font size, every line is 1.25 times the font size rounded to
// whole pixels, words wrap at blanks, and "…" counts as one character. It
// draws each character as a box, so painted tests see where text went.

#include <string>
#include <vector>

#include "UI/TextEngine.hpp"

namespace ui {

class FixedTextEngine final : public TextEngine {
 public:
  static double advance(const Font& font) { return font.size / 2; }
  static double lineHeight(const Font& font);

  TextMetrics measure(const TextRequest& request) override;
  void draw(cairo_t* cr, const TextRequest& request, base::Point origin) override;

  // The lines as they are shown, "…" included.
  std::vector<std::u32string> lines(const TextRequest& request) const;

 private:
  std::vector<std::u32string> lines(const TextRequest& request, bool& truncated) const;
};

}  // namespace ui
