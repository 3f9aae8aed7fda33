#pragma once

// The "Switch to Profile" submenu, carried by the Space menu and the menu
// bar's Spaces menu: every profile, the current Space's ticked (and still
// enabled); choosing one shows that profile's last-used Space. With fewer
// than two profiles there is nothing to switch to and no submenu.

#include <optional>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct SwitchProfileMenu {
  sidebar::SidebarState* state = nullptr;

  // The submenu; absent with fewer than two profiles.
  std::optional<ui::MenuItem> submenu() const;
};

}  // namespace app
