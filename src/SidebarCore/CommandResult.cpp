/*
 * Builds row identities whose prefixes keep rows of different kinds from colliding.
 */
#include "SidebarCore/CommandResult.hpp"

namespace sidebar {

std::string CommandResult::id() const {
  if (const auto* tab = kind.asTab()) return "tab:" + tab->nodeID;
  if (kind.isUrl()) return "url:" + url;
  return "search:" + url;
}

}  // namespace sidebar
