#pragma once

// The context menu of a Space: its header, the strip's items and the
// Library's columns open it. Built afresh each time it opens from the state
// at that moment, with no state of its own: every item acts through the
// state's operations or the two bindings of the view showing it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"
#include "UI/State.hpp"

namespace base {
class Defaults;
}  // namespace base

namespace app {

struct SpaceMenu {
  sidebar::SidebarState* state = nullptr;
  int index = 0;  // the Space's index in the layout (any Space, not only the current one)
  // Owned by the view showing the menu: set to `index` to ask for the Space's
  // deletion, or to open the icon picker for it.
  ui::Binding<std::optional<int>> confirmDelete;
  ui::Binding<std::optional<int>> pickIcon;
  // The application's user defaults, where "Manage Spaces…" names the
  // Library's section; null: the section is left as it was.
  base::Defaults* defaults = nullptr;
  // Opens the settings window on its Profiles page, for "Set Profile" ›
  // "Profile Settings…"; without it that item is disabled.
  std::function<void()> showProfileSettings = {};

  // The Library section "Manage Spaces…" opens.
  static constexpr std::string_view spacesSection = "Spaces";
  // The title of the folder "New Folder" makes.
  static constexpr std::string_view newFolderTitle = "New Folder";

  ui::Menu menu() const;

  // The symbol a Space's icon stands for in a menu: "circle.fill" without an
  // icon, the symbol of a legacy name, any other name unchanged.
  static std::string symbol(const std::optional<std::string>& icon);
  // "Export", then the Space's title between straight double quotes (empty
  // when there is no such Space), then "into Folder".
  static std::string exportTitle(const sidebar::SidebarState& state, int index);
};

}  // namespace app
