/*
 * Builds the menu from a copy of the favorite's id and a pointer to the state, which must still be
 * alive when a command runs.
 */
#include "Quorvel/Sidebar/FavoriteMenu.hpp"

#include "Quorvel/Sidebar/TabMenu.hpp"

namespace app {

using ui::MenuItem;

ui::Menu FavoriteMenu::menu() const {
  // The link text and the commands need a state, so without one the menu is empty.
  if (!state) return {};
  sidebar::SidebarState* s = state;
  const std::string id = node.id;
  return ui::Menu{{
      MenuItem::command("Copy Link", [copy = copyText, link = TabMenu::linkText(node, *s)] {
        if (copy) copy(link);
      }),
      MenuItem::divider(),
      MenuItem::command("Change Icon…").disabled(),
      MenuItem::command("Rename…", [s, id] { s->setRenaming(id); }),
      MenuItem::command("Mute").disabled(),
      TabMenu::editPinnedPage(node, s),
      MenuItem::divider(),
      // A favorite cannot join a split view or be copied.
      MenuItem::command("Open in Split View").disabled(),
      MenuItem::command("Duplicate").disabled(),
      MenuItem::submenu("Move to", {MenuItem::submenu("Profile", {MenuItem::command("\u2713 Default").disabled()})}),
      MenuItem::divider(),
      MenuItem::command("Remove Favorite", [s, id] { s->removeFavorite(id); }),
  }};
}

}  // namespace app
