// Merging an Arc layout into the shared sidebar data.

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "SidebarCore/ArcImportPlan.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

void collectIDs(const NodeList& nodes, std::unordered_set<std::string>& ids) {
  for (const Node& node : nodes) {
    ids.insert(node.id);
    collectIDs(node.children, ids);
  }
}

// Every node id of the layout: favorites of all profiles, every Space.
std::unordered_set<std::string> nodeIDs(const ArcLayout& layout) {
  std::unordered_set<std::string> ids;
  for (const auto& entry : layout.favoritesByProfile) collectIDs(entry.second, ids);
  for (const Space& space : layout.spaces) {
    collectIDs(space.pinned, ids);
    collectIDs(space.today, ids);
  }
  return ids;
}

// The incoming nodes whose ids are not taken yet, each id claimed as it is
// taken. A split view left without panes goes; a folder may stay empty.
NodeList unseen(const NodeList& nodes, std::unordered_set<std::string>& ids) {
  NodeList out;
  for (const Node& node : nodes) {
    if (!ids.insert(node.id).second) continue;
    Node kept{.id = node.id, .kind = node.kind, .title = node.title, .url = node.url};
    kept.children = unseen(node.children, ids);
    if (kept.isSplit() && kept.children.empty()) continue;
    out.push_back(std::move(kept));
  }
  return out;
}

// The Space a new sidebar starts with, and nothing added to it since.
bool isUntouchedPlaceholder(const Space& space) {
  return space.title == "Home" && !space.icon && !space.color && space.pinned.empty() &&
         space.today.empty();
}

}  // namespace

int SidebarState::importArc(const ArcImportPlan& plan) { return importArc(plan.result()); }

int SidebarState::importArc(const ArcLayout& arc) {
  std::set<std::string> spaceIDs;
  for (const Space& space : layout().spaces) spaceIDs.insert(space.id);
  std::unordered_set<std::string> ids = nodeIDs(layout());

  std::vector<Space> added;
  for (const Space& space : arc.spaces) {
    // Also a second incoming Space with one id is skipped.
    if (!spaceIDs.insert(space.id).second) continue;
    Space fresh = space;
    fresh.pinned = unseen(space.pinned, ids);
    fresh.today = unseen(space.today, ids);
    added.push_back(std::move(fresh));
  }
  data().editLayout([&](ArcLayout& layout) {
    layout.spaces.insert(layout.spaces.end(), added.begin(), added.end());
  });

  for (const auto& entry : arc.favoritesByProfile) {
    const std::string& profile = entry.first;
    const NodeList& favorites = entry.second;
    const auto& current = layout().favoritesByProfile;
    if (const auto own = current.find(profile); own != current.end() && !own->second.empty()) {
      continue;
    }
    NodeList fresh = unseen(favorites, ids);
    data().editLayout(
        [&](ArcLayout& layout) { layout.favoritesByProfile[profile] = std::move(fresh); });
  }

  for (const RoutingRule& rule : arc.rules) {
    const std::vector<RoutingRule>& rules = layout().rules;
    if (std::find(rules.begin(), rules.end(), rule) != rules.end()) continue;
    data().editLayout([&](ArcLayout& layout) { layout.rules.push_back(rule); });
  }

  // A profile that now has imported Spaces no longer needs the placeholder
  // it started with, when that is its only other Space.
  std::set<std::string> addedIDs, profilesDone;
  for (const Space& space : added) addedIDs.insert(space.id);
  for (const Space& space : added) {
    if (!profilesDone.insert(space.profile).second) continue;
    std::vector<std::size_t> others;
    const std::vector<Space>& spaces = layout().spaces;
    for (std::size_t i = 0; i < spaces.size(); ++i) {
      if (spaces[i].profile == space.profile && !addedIDs.contains(spaces[i].id)) {
        others.push_back(i);
      }
    }
    if (others.size() == 1 && isUntouchedPlaceholder(spaces[others.front()])) {
      deleteSpace(static_cast<int>(others.front()));
    }
  }
  return static_cast<int>(added.size());
}

}  // namespace sidebar
