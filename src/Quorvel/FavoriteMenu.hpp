#pragma once

// The context menu of a favorite tile: built
// afresh each time it opens from the favorite and the window's state, with no
// state of its own.

#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct FavoriteMenu {
  sidebar::Node node;  // the favorite
  sidebar::SidebarState* state = nullptr;

  ui::Menu menu() const;
};

}  // namespace app
