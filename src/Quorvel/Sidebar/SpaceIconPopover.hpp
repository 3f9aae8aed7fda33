#pragma once

// The icon picker of one Space as a popover, wherever a Space's icon shows
// it (the sidebar's header, the Library's columns): it hangs below `anchor`
// while `presented`, offers to remove the icon, stores the choice as the
// Space's icon, and closes, like a dismissal, by clearing `pickIcon` (the
// binding the Space menu's "Change Space Icon…" sets).
//
//   View icon = withSpaceIconPicker(View(SpaceIcon{space.icon}), pickIcon.get() == i, state, i, pickIcon);

#include <optional>

#include "SidebarCore/SidebarState.hpp"
#include "UI/State.hpp"
#include "UI/Views.hpp"

namespace app {

ui::View withSpaceIconPicker(ui::View anchor, bool presented, sidebar::SidebarState* state, int index,
                             ui::Binding<std::optional<int>> pickIcon);

}  // namespace app
