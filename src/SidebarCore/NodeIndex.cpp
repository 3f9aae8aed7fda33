#include "SidebarCore/NodeIndex.hpp"

namespace sidebar {

NodeIndex::NodeIndex(const ArcLayout& layout) {
  for (const auto& [profile, favorites] : layout.favoritesByProfile) addFavorites(favorites);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    addSpaceList(layout.spaces[i].pinned, static_cast<int>(i));
    addSpaceList(layout.spaces[i].today, static_cast<int>(i));
  }
}

void NodeIndex::addFavorites(const std::vector<Node>& nodes) {
  for (const auto& node : nodes) {
    nodes_.emplace(node.id, &node);  // keeps the first place
    addFavorites(node.children);
  }
}

void NodeIndex::addSpaceList(const std::vector<Node>& nodes, int space) {
  for (const auto& node : nodes) {
    nodes_.emplace(node.id, &node);
    spaces_.emplace(node.id, space);
    // A split's direct children count when the split is reached, before
    // anything inside it: the order of a depth-first search for the split.
    if (node.isSplit()) {
      for (const auto& child : node.children) splits_.emplace(child.id, &node);
    }
    addSpaceList(node.children, space);
  }
}

std::optional<int> NodeIndex::spaceContaining(std::string_view id) const {
  auto entry = spaces_.find(id);
  if (entry == spaces_.end()) return std::nullopt;
  return entry->second;
}

const Node* NodeIndex::lookUp(const std::unordered_map<std::string_view, const Node*>& map,
                              std::string_view id) {
  auto entry = map.find(id);
  return entry == map.end() ? nullptr : entry->second;
}

}  // namespace sidebar
