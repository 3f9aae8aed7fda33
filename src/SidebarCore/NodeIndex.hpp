#pragma once

// Where each id stands in a layout, so that looking a node up does not walk
// the whole tree. Built in one walk that visits nodes in the order the
// queries search them and keeps the first place of each id, so every answer
// equals the one a full search would give. Holds pointers into the layout it
// was built from: valid only until that layout changes (SidebarData rebuilds
// it after every write).

#include <optional>
#include <string_view>
#include <unordered_map>

#include "SidebarCore/ArcLayout.hpp"

namespace sidebar {

class NodeIndex {
 public:
  explicit NodeIndex(const ArcLayout& layout);

  // The first node with the id: all favorites lists (by profile key), then
  // each Space's pinned and today lists, depth first.
  const Node* find(std::string_view id) const { return lookUp(nodes_, id); }
  // Index of the first Space whose pinned or today list holds the id.
  std::optional<int> spaceContaining(std::string_view id) const;
  // The first split, in Space order, that holds the id as a direct child.
  const Node* splitHolding(std::string_view id) const { return lookUp(splits_, id); }

 private:
  static const Node* lookUp(const std::unordered_map<std::string_view, const Node*>& map,
                            std::string_view id);
  void addFavorites(const std::vector<Node>& nodes);
  void addSpaceList(const std::vector<Node>& nodes, int space);

  std::unordered_map<std::string_view, const Node*> nodes_;
  std::unordered_map<std::string_view, int> spaces_;
  std::unordered_map<std::string_view, const Node*> splits_;
};

}  // namespace sidebar
