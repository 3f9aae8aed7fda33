#include "SidebarCore/NodeTree.hpp"

#include <utility>
#include <vector>

namespace sidebar::tree {

namespace {

// Moves the tabs inside `node` (at any depth, in order) to the end of `out`;
// how many. Walked with a stack of its own: what is flattened here may be
// nested deeper than a recursion should go.
std::size_t takeTabs(Node& node, NodeList& out) {
  std::size_t taken = 0;
  // Each entry: a list and the next index in it.
  std::vector<std::pair<NodeList*, std::size_t>> stack{{&node.children, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    Node& child = (*list)[next++];
    if (child.isTab()) {
      out.push_back(std::move(child));
      ++taken;
    } else {
      stack.emplace_back(&child.children, 0);
    }
  }
  return taken;
}

// `nodes` sit inside `around` folders and splits.
std::size_t keepWithin(NodeList& nodes, std::size_t around, std::size_t levels) {
  std::size_t moved = 0;
  if (around < levels) {
    for (Node& node : nodes) {
      if (!node.isTab()) moved += keepWithin(node.children, around + 1, levels);
    }
    return moved;
  }
  // A folder or split here sits inside `levels` others, so its tabs would
  // sit one level deeper than allowed: they take its place. A tab's own
  // children are none of the tree's business.
  bool deeper = false;
  for (const Node& node : nodes) deeper = deeper || !node.isTab();
  if (!deeper) return 0;
  NodeList kept;
  kept.reserve(nodes.size());
  for (Node& node : nodes) {
    if (node.isTab()) {
      kept.push_back(std::move(node));
    } else {
      moved += takeTabs(node, kept);
    }
  }
  nodes = std::move(kept);
  return moved;
}

}  // namespace

std::size_t keepWithinNesting(NodeList& nodes, std::size_t levels) {
  if (levels == 0) return 0;
  return keepWithin(nodes, 0, levels);
}

}  // namespace sidebar::tree
