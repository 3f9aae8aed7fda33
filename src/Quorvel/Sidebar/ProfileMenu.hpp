#pragma once

// The "Set Profile" submenu of the Space menu: the profiles of the browser
// the Space's profile belongs to, its own ticked and disabled, so a Space
// moves only between profiles of one browser; then "Profile Settings…".

#include <functional>
#include <string>
#include <string_view>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct ProfileMenu {
  sidebar::SidebarState* state = nullptr;
  std::string current;  // key of the profile the Space belongs to
  std::function<void(const std::string& key)> pick;
  // Opens the settings window on its Profiles page ("Profile Settings…");
  // required.
  std::function<void()> showProfileSettings;

  // What marks the ticked item: a check mark and a space before the name.
  static constexpr std::string_view checkMark = "\u2713 ";

  // The browser whose profiles are listed: that of the first profile whose
  // key is `current`, else "chrome".
  static std::string browserOf(const sidebar::SidebarState& state, const std::string& current);

  ui::MenuItem submenu() const;
};

}  // namespace app
