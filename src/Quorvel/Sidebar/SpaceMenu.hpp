#pragma once

// STAND-IN for the context menu of a Space (its header, the strip's items and
// the Library's columns), so that the views that open it can be composed
// before it is built: it holds no items yet, and an empty menu opens nothing.

#include <optional>
#include <string>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"
#include "UI/State.hpp"

namespace app {

struct SpaceMenu {
  sidebar::SidebarState* state = nullptr;
  int index = 0;  // the Space's index in the layout (any Space, not only the current one)
  // Owned by the view showing the menu: set to `index` to ask for the Space's
  // deletion, or to open the icon picker for it.
  ui::Binding<std::optional<int>> confirmDelete;
  ui::Binding<std::optional<int>> pickIcon;

  ui::Menu menu() const;
};

}  // namespace app
