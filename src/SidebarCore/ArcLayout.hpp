#pragma once

// The whole layout: favorites per profile, Spaces, routing rules and the
// stored profiles. The unit that is saved, exported, imported and restored by
// undo; comparing two layouts tells whether an operation changed anything.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/Profile.hpp"
#include "SidebarCore/RoutingRule.hpp"
#include "SidebarCore/Space.hpp"

namespace sidebar {

struct ArcLayout {
  // Keyed by the profile's key.
  std::map<std::string, NodeList> favoritesByProfile;
  std::vector<Space> spaces;
  std::vector<RoutingRule> rules;
  // Absent in a layout that never stored any (not the same as empty).
  std::optional<std::vector<Profile>> profiles;

  bool operator==(const ArcLayout&) const = default;
};

// JSON: "favoritesByProfile" (an object of node arrays by profile key),
// "spaces", "rules", and "profiles" (optional: a layout without it is written
// back without it, an empty one as an empty array). The same form serves the
// saved state, the export and the demonstration data.
base::Status readJson(const base::JsonValue& json, ArcLayout& layout);
nlohmann::json writeJson(const ArcLayout& layout);
void writeJson(base::JsonStream& out, const ArcLayout& layout);

}  // namespace sidebar
