/*
 * Builds the submenu that moves a Space to another profile. The browser of the current profile is
 * found first and then filters the state's profiles; choosing one reports its key through the
 * callback, and nothing here changes the model.
 */
#include "Quorvel/Sidebar/ProfileMenu.hpp"

#include <vector>

#include "Base/Check.hpp"
#include "Quorvel/Onboarding/SafariAccess.hpp"

namespace app {

using ui::MenuItem;

// Falls back to Chrome's name when no profile has the key, so the menu still lists profiles after
// the current one has vanished.
std::string ProfileMenu::browserOf(const sidebar::SidebarState& state, const std::string& current) {
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.key == current) return profile.browser;
  }
  return std::string(sidebar::browserKindName(sidebar::BrowserKind::chrome));
}

// Without a state the profile list is left out, and only the divider and the settings item remain.
MenuItem ProfileMenu::submenu() const {
  std::vector<MenuItem> items;
  if (state) {
    const std::string browser = browserOf(*state, current);
    // A Space whose browser cannot open pages here (a Safari profile from a
    // layout brought over) may move to any profile of the browsers that can.
    const bool stranded =
        sidebar::browserKindNamed(browser) == sidebar::BrowserKind::safari && !SafariAccess::available;
    // Profiles keep the state's order. For a stranded Safari Space both the Safari profiles and
    // those of kind chrome pass the filter; for other Spaces only an equal browser name does.
    for (const sidebar::Profile& profile : state->profiles()) {
      const bool own = profile.key == current;
      const bool chrome = profile.browserKind() == sidebar::BrowserKind::chrome;
      if (profile.browser != browser && !(stranded && chrome)) continue;
      // The callback and key are copied into the command, since it is run after this loop has
      // ended.
      items.push_back(MenuItem::command((own ? std::string(checkMark) : std::string()) + profile.name,
                                        [choose = pick, key = profile.key] {
                                          if (choose) choose(key);
                                        })
                          .disabled(own));
    }
  }
  items.push_back(MenuItem::divider());
  QV_CHECK(showProfileSettings);
  items.push_back(MenuItem::command("Profile Settings\u2026", showProfileSettings));
  return MenuItem::submenu("Set Profile", std::move(items));
}

}  // namespace app
