#include "SidebarCore/CommandSearch.hpp"

#include "SidebarCore/NodeTree.hpp"

namespace sidebar::CommandSearch {

std::vector<Node> flat(std::span<const Node> nodes) {
  std::vector<Node> tabs;
  tree::forEachTab(nodes, [&](const Node& tab) { tabs.push_back(tab); });
  return tabs;
}

}  // namespace sidebar::CommandSearch
