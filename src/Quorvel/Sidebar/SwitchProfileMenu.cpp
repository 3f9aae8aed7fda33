#include "Quorvel/Sidebar/SwitchProfileMenu.hpp"

#include <string>
#include <vector>

#include "Quorvel/Sidebar/ProfileMenu.hpp"

namespace app {

using ui::MenuItem;

std::optional<MenuItem> SwitchProfileMenu::submenu() const {
  if (!state) return std::nullopt;
  const std::vector<sidebar::Profile> profiles = state->profiles();
  if (profiles.size() < 2) return std::nullopt;
  // The tick follows the window's current Space, whichever Space the menu
  // around it was opened on.
  const std::string current = state->currentProfile();
  std::vector<MenuItem> items;
  for (const sidebar::Profile& profile : profiles) {
    const bool ticked = profile.key == current;
    items.push_back(MenuItem::command((ticked ? std::string(ProfileMenu::checkMark) : std::string()) + profile.name,
                                      [s = state, key = profile.key] { s->showProfile(key); }));
  }
  return MenuItem::submenu("Switch to Profile", std::move(items));
}

}  // namespace app
