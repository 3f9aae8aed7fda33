/*
 * Prints a font for people to read, such as "system 13" or "Inter 14 w600".
 */
#include "UI/Font.hpp"

#include <ostream>

namespace ui {

std::ostream& operator<<(std::ostream& out, const Font& font) {
  out << (font.family.empty() ? "system" : font.family) << " " << font.size;
  if (font.weight != Font::Weight::regular) out << " w" << static_cast<int>(font.weight);
  return out;
}

}  // namespace ui
