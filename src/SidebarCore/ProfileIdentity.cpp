/*
 * Checks the text of a profile identity and hands it back out.
 */
#include "SidebarCore/ProfileIdentity.hpp"

namespace sidebar {

std::optional<ProfileIdentity> ProfileIdentity::from(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Dashes follow groups of 8, 4, 4 and 4 digits: 8, then 8 + 1 + 4 = 13, 18 and 23. The size
    // check above leaves 12 digits at the end.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return ProfileIdentity(std::string(text));
}

std::optional<std::string> textOf(const std::optional<ProfileIdentity>& identity) {
  if (!identity) return std::nullopt;
  return identity->text();
}

}  // namespace sidebar
