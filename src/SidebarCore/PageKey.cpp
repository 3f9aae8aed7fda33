#include "SidebarCore/PageKey.hpp"

namespace sidebar {

std::optional<PageKey> PageKey::from(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return std::nullopt;
    if ((byte & 0xC0) != 0x80) ++characters;  // count lead bytes only
  }
  if (characters < 1 || characters > maxCharacters) return std::nullopt;
  return PageKey(std::string(text));
}

}  // namespace sidebar
