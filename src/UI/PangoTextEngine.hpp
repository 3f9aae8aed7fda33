#pragma once

// Text through pango and cairo, with fonts from fontconfig: the system font
// is Inter, emoji come from Noto Color Emoji, symbols from Material Icons.
// Sizes are absolute pixels. Laid-out text is kept in a small cache, since a
// layout pass measures the same text several times and painting then draws
// it once more; a line too long for its width is cut from the glyphs of the
// whole line rather than shaped again. Main thread only. The fonts are shared by every engine and
// loaded ahead (UI/FontMap), so a new engine costs little.

#include <memory>
#include <string>

#include "UI/FontMap.hpp"
#include "UI/TextEngine.hpp"

namespace ui {

class PangoTextEngine final : public TextEngine {
 public:
  // The system font. Emoji come from Noto Color Emoji through fontconfig's
  // fallback: naming it in the family list too would make pango draw digits
  // and blanks from it (they are emoji characters as well).
  static constexpr const char* kSystemFamilies = "Inter";

  explicit PangoTextEngine(std::shared_ptr<FontMap> fonts = FontMap::shared());
  ~PangoTextEngine() override;
  PangoTextEngine(const PangoTextEngine&) = delete;
  PangoTextEngine& operator=(const PangoTextEngine&) = delete;

  TextMetrics measure(const TextRequest& request) override;
  void draw(cairo_t* cr, const TextRequest& request, base::Point origin) override;

  // The family of the font that draws `character` in `family` (empty: the
  // system font), so a test can tell a missing font from a present one.
  std::string resolvedFamily(const std::string& family, char32_t character) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
