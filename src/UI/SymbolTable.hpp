#pragma once

// The one table from symbol names (the names views are written with, such as
// "folder.fill" or "xmark") to glyphs of the Material Icons font
// (fonts-material-design-icons-iconfont), which stands in for the platform's
// symbol images. Several names may share a glyph where the font has no
// closer one.

#include <optional>
#include <span>
#include <string_view>

namespace ui {

class SymbolTable {
 public:
  static constexpr const char* kFontFamily = "Material Icons";
  // Symbols are drawn this much larger than the font size they are given, so
  // that a symbol beside text of the same size looks as heavy as the text.
  static constexpr double kScale = 1.2;

  struct Entry {
    std::string_view name;
    std::string_view glyph;  // the font's own name for the glyph
    char32_t codepoint;
  };

  static std::span<const Entry> entries();
  static const Entry* find(std::string_view name);
  static std::optional<char32_t> codepoint(std::string_view name);
};

}  // namespace ui
