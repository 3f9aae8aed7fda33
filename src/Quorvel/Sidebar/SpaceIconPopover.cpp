/*
 * Attaches an icon picker to the anchor as a popover. Dismissing it and choosing an icon both end
 * by emptying pickIcon, but only a choice writes to the state.
 */
#include "Quorvel/Sidebar/SpaceIconPopover.hpp"

#include <string>
#include <utility>

#include "Quorvel/Sidebar/IconPicker.hpp"

namespace app {

ui::View withSpaceIconPicker(ui::View anchor, bool presented, sidebar::SidebarState* state, int index,
                             ui::Binding<std::optional<int>> pickIcon) {
  // With a null state, or an index that has no Space, the picker opens with no current icon.
  const sidebar::Space* space = state ? state->spaceAt(index) : nullptr;
  return anchor.popover(presented, [pickIcon] { pickIcon.set(std::nullopt); },
                        IconPicker{.current = space ? space->icon : std::nullopt,
                                   .canRemove = true,
                                   .pick =
                                       [state, index, pickIcon](std::optional<std::string> chosen) {
                                         // An empty choice is passed on as it is.
                                         state->setSpaceIcon(index, std::move(chosen));
                                         pickIcon.set(std::nullopt);
                                       }},
                        {.arrowEdge = ui::Edge::bottom});
}

}  // namespace app
