#pragma once

// The whole layout: favorites per profile, Spaces, routing rules and the
// stored profiles. The unit that is saved, exported, imported and restored by
// undo; comparing two layouts tells whether an operation changed anything.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SidebarCore/Node.hpp"
#include "SidebarCore/Profile.hpp"
#include "SidebarCore/RoutingRule.hpp"
#include "SidebarCore/Space.hpp"

namespace sidebar {

struct ArcLayout {
  // Keyed by the profile's key.
  std::map<std::string, std::vector<Node>> favoritesByProfile;
  std::vector<Space> spaces;
  std::vector<RoutingRule> rules;
  // Absent in a layout that never stored any (not the same as empty).
  std::optional<std::vector<Profile>> profiles;

  bool operator==(const ArcLayout&) const = default;
};

}  // namespace sidebar
