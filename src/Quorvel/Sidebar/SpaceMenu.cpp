#include "Quorvel/Sidebar/SpaceMenu.hpp"

#include <vector>

#include "Base/Check.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Sidebar/ProfileMenu.hpp"
#include "Quorvel/Sidebar/SwitchProfileMenu.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

using ui::MenuItem;

std::string SpaceMenu::symbol(const std::optional<std::string>& icon) {
  if (!icon) return "circle.fill";
  return std::string(SpaceIcon::symbolFor(*icon));
}

std::string SpaceMenu::exportTitle(const sidebar::SidebarState& state, int index) {
  const sidebar::Space* space = state.spaceAt(index);
  return "Export \"" + (space ? space->title : std::string()) + "\" into Folder";
}

ui::Menu SpaceMenu::menu() const {
  if (!state) return {};
  QV_CHECK(actions.complete());
  sidebar::SidebarState* s = state;
  const int i = index;
  const sidebar::Space* space = s->spaceAt(i);
  const std::vector<int> visible = s->visibleSpaces();

  std::vector<MenuItem> items;
  // The first items make the menu's Space current: the icon picker, the
  // header's rename field and the theme editor act on the current Space.
  items.push_back(MenuItem::command("Change Space Icon\u2026", [s, i, pick = pickIcon] {
    s->selectSpaceAt(i);
    pick.set(i);
  }));
  items.push_back(MenuItem::command("Rename Space\u2026", [s, i] {
    s->selectSpaceAt(i);
    s->setRenaming("space");
  }));
  items.push_back(MenuItem::command("Edit Theme\u2026", [s, i] {
    s->selectSpaceAt(i);
    s->setEditingTheme(true);
  }));
  if (space) {
    items.push_back(ProfileMenu{s, space->profile, [s, i](const std::string& key) { s->setSpaceProfile(i, key); },
                                [s, show = actions.showProfileSettings] { show(*s); }}
                        .submenu());
  }
  items.push_back(MenuItem::divider());
  items.push_back(MenuItem::command("New Folder", [s, i] {
    s->selectSpaceAt(i);
    // Without a current Space no folder is made and no rename field opens.
    if (std::optional<std::string> made = s->newFolder(std::string(newFolderTitle))) s->setRenaming(*made);
  }));
  items.push_back(MenuItem::submenu("Live Folders", {MenuItem::command("GitHub").disabled()}));
  items.push_back(MenuItem::divider());
  // No Share item: the desktop has no share menu for a Space to offer.
  std::vector<MenuItem> exports;
  for (int v : visible) {
    const sidebar::Space* shown = s->spaceAt(v);
    exports.push_back(MenuItem::command(shown ? shown->title : std::string()).disabled());
  }
  items.push_back(MenuItem::submenu(exportTitle(*s, i), std::move(exports)));
  items.push_back(MenuItem::divider());
  items.push_back(MenuItem::command("Manage Spaces\u2026", [s, manage = actions.manageSpaces] { manage(*s); }));
  if (std::optional<MenuItem> switcher = SwitchProfileMenu{s}.submenu()) items.push_back(std::move(*switcher));
  items.push_back(MenuItem::divider());
  // The owner confirms, then deletes the Space it asked about; the
  // selection stays where it is.
  items.push_back(MenuItem::command("Delete Space", [i, confirm = confirmDelete] { confirm.set(i); })
                      .destructive()
                      .disabled(visible.size() < 2));
  return ui::Menu{std::move(items)};
}

}  // namespace app
