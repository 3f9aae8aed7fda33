#pragma once

// The context menu of a folder row: built afresh each
// time it opens from the folder and the window's state, with no state of its
// own.

#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct FolderMenu {
  sidebar::Node node;  // the folder
  sidebar::SidebarState* state = nullptr;

  ui::Menu menu() const;
};

}  // namespace app
