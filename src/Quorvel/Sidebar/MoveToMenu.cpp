/*
 * Builds the submenu from the state's visible Spaces, in their order. Without a state just the
 * divider and the disabled last item remain.
 */
#include "Quorvel/Sidebar/MoveToMenu.hpp"

#include "Quorvel/Sidebar/SpaceMenu.hpp"

namespace app {

ui::MenuItem MoveToMenu::submenu() const {
  std::vector<ui::MenuItem> items;
  if (state) {
    const int current = state->spaceIndex();
    for (int index : state->visibleSpaces()) {
      const sidebar::Space* space = state->spaceAt(index);
      // An index without a Space gives no item.
      if (!space) continue;
      const bool here = index == current;
      // Moved at once; a move from the menu records no undo step.
      items.push_back(ui::MenuItem::command((here ? "\u2713 " : "") + space->title,
                                            [s = state, id = id, index] {
                                              // The target is the Space's index as it was when the
                                              // menu was built; the state must outlive the menu.
                                              s->move(id, sidebar::Drop::todayTop(index));
                                            })
                          .withSymbol(SpaceMenu::symbol(space->icon))
                          .disabled(here));
    }
  }
  items.push_back(ui::MenuItem::divider());
  items.push_back(ui::MenuItem::command("New Space…").disabled());
  return ui::MenuItem::submenu("Move to", std::move(items));
}

}  // namespace app
