#pragma once

// The command bar's search over the sidebar's tabs.

#include <span>
#include <vector>

#include "SidebarCore/Node.hpp"

namespace sidebar::CommandSearch {

// The tab nodes inside `nodes`, whole, in pre-order: a tab is taken itself
// (its own children are not looked at); a folder or split contributes the
// tabs of its children.
std::vector<Node> flat(std::span<const Node> nodes);

}  // namespace sidebar::CommandSearch
