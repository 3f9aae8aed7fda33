/*
 * Builds a folder's context menu and the text that its copy item hands out. The items capture the
 * state pointer and the folder's id by value, so they don't depend on this struct, but the state
 * must outlive the menu.
 */
#include "Quorvel/Sidebar/FolderMenu.hpp"

#include "Quorvel/Sidebar/MoveToMenu.hpp"
#include "SidebarCore/CommandSearch.hpp"

namespace app {

using ui::MenuItem;

// A tab without an address is skipped before the separator is written, so addresses a, none, b
// give "a\nb" with no blank line between.
std::string FolderMenu::allLinks(const sidebar::Node& folder) {
  std::string text;
  bool first = true;
  for (const sidebar::Node& tab : sidebar::CommandSearch::flat(folder.children)) {
    if (!tab.url) continue;
    if (!first) text += '\n';
    text += *tab.url;
    first = false;
  }
  return text;
}

// Without a state the menu is empty. The links are gathered here, while the menu is built, not
// when the item is chosen.
ui::Menu FolderMenu::menu() const {
  if (!state) return {};
  sidebar::SidebarState* s = state;
  const std::string id = node.id;
  return ui::Menu{{
      MenuItem::command("New Nested Folder…",
                        [s, id] {
                          // The model nests only inside pinned folders; the
                          // rename field is opened only on a folder it made.
                          const std::string made = s->newNestedFolder(id);
                          if (s->find(made)) s->setRenaming(made);
                        }),
      MenuItem::command("Turn \"" + node.title + "\" into Space", [s, id] { s->turnIntoSpace(id); }),
      MenuItem::command("Copy All Links", [copy = copyText, links = allLinks(node)] {
        // Calling an empty std::function would throw, so without a callback the item does nothing.
        if (copy) copy(links);
      }),
      MenuItem::divider(),
      MenuItem::command("Change Icon…").disabled(),
      MenuItem::command("Rename…", [s, id] { s->setRenaming(id); }),
      MenuItem::divider(),
      MenuItem::command("Duplicate", [s, id] { s->duplicate(id); }),
      MoveToMenu{id, s}.submenu(),
      MenuItem::divider(),
      MenuItem::command("Delete", [s, id] { s->deleteFolder(id); }),
  }};
}

}  // namespace app
