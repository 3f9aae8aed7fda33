#pragma once

// The context menu of a favorite tile: built afresh each time it opens from
// the favorite and the window's state, with no state of its own. Every item
// acts on the state when chosen.

#include <functional>
#include <string>

#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct FavoriteMenu {
  sidebar::Node node;  // the favorite
  sidebar::SidebarState* state = nullptr;
  // Where "Copy Link" puts the link (the view's CopyTextKey).
  std::function<void(const std::string&)> copyText = {};

  ui::Menu menu() const;
};

}  // namespace app
