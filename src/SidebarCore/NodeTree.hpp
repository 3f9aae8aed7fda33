#pragma once

// Read-only walks over lists of nodes that copy nothing. The model's
// operations and queries share them; pointers they return point into the
// list given and live only as long as it is left unchanged.

#include <algorithm>
#include <cstddef>
#include <optional>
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

// Folders and split views inside one another, at most: the deepest of
// them sits inside maxFolderDepth - 1 others, so no tab sits inside more
// than maxFolderDepth. A split counts as a level as a folder does: its
// tabs are written one level below it. Every change that nests deeper is
// refused, so any layout the model makes stays well inside what the state
// file's reader takes (each level is two levels of JSON, and the reader
// allows 512).
inline constexpr std::size_t maxFolderDepth = 64;

// The folders and splits around the node with the id (0 for a node at the
// top of `nodes`); none when it is not there.
inline std::optional<std::size_t> containersAround(std::span<const Node> nodes, std::string_view id) {
  for (const auto& node : nodes) {
    if (node.id == id) return 0;
    if (auto inside = containersAround(node.children, id)) return *inside + (node.isTab() ? 0 : 1);
  }
  return std::nullopt;
}

// The folders and splits of the deepest chain that starts at `node`, itself
// included: 0 for a tab, 1 for a folder of tabs or a split.
inline std::size_t containerHeight(const Node& node) {
  std::size_t below = 0;
  for (const auto& child : node.children) below = std::max(below, containerHeight(child));
  return below + (node.isTab() ? 0 : 1);
}

// Keeps every tab of `nodes` within the nesting limit: a folder or split
// that would sit inside `levels` others gives way to the tabs inside it (at
// any depth, in order), which stay in the deepest folder allowed. Returns
// how many tabs were moved up. Nodes above the limit are left as they are.
std::size_t keepWithinNesting(NodeList& nodes, std::size_t levels = maxFolderDepth);

}  // namespace sidebar::tree
