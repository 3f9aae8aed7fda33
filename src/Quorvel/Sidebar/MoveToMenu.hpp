#pragma once

// The "Move to" submenu of the tab and folder menus: one item per Space of
// the current profile, whose choice puts the node at the top of that Space's
// Today list. The current Space is ticked and cannot be chosen; it is the
// window's current Space, not the one that holds the node.

#include <string>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct MoveToMenu {
  std::string id;  // the node to move
  sidebar::SidebarState* state = nullptr;

  ui::MenuItem submenu() const;
};

}  // namespace app
