#pragma once

// Read-only walks over lists of nodes that copy nothing. The model's
// operations and queries share them; pointers they return point into the
// list given and live only as long as it is left unchanged.

#include <span>
#include <string_view>

#include "SidebarCore/Node.hpp"

namespace sidebar::tree {

// Calls fn(tab) for each tab inside `nodes` in pre-order; folders and splits
// are entered, a tab's own children are not.
template <class Fn>
void forEachTab(std::span<const Node> nodes, Fn&& fn) {
  for (const auto& node : nodes) {
    if (node.isTab()) {
      fn(node);
    } else {
      forEachTab(node.children, fn);
    }
  }
}

// The first node with the id, searched depth first (a node before its
// children, its children before its next sibling); null when none.
inline const Node* find(std::span<const Node> nodes, std::string_view id) {
  for (const auto& node : nodes) {
    if (node.id == id) return &node;
    if (const Node* found = find(node.children, id)) return found;
  }
  return nullptr;
}

inline bool contains(std::span<const Node> nodes, std::string_view id) {
  return find(nodes, id) != nullptr;
}

}  // namespace sidebar::tree
