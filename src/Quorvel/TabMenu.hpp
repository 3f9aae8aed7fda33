#pragma once

// The context menu of a tab row and of each pane of a split row: built
// afresh each time it opens from the tab and the window's state, with no
// state of its own.

#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct TabMenu {
  sidebar::Node node;  // the tab
  sidebar::SidebarState* state = nullptr;

  ui::Menu menu() const;
};

}  // namespace app
