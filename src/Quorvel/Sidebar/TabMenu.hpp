#pragma once

// The context menu of a tab row and of each pane of a split row: built
// afresh each time it opens from the tab and the window's state, with no
// state of its own. Every item acts on the state when chosen.

#include <functional>
#include <string>

#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct TabMenu {
  sidebar::Node node;  // the tab
  sidebar::SidebarState* state = nullptr;
  // Where "Copy Link" puts the link (the view's CopyTextKey).
  std::function<void(const std::string&)> copyText = {};

  ui::Menu menu() const;

  // What the link items use: the address a browser last reported for the
  // node, else its stored one, else the empty text.
  static std::string linkText(const sidebar::Node& node, const sidebar::SidebarState& state);
  // Whether a browser reported an address for the node that differs from
  // the stored one (none stored counts as different).
  static bool replaceable(const sidebar::Node& node, const sidebar::SidebarState& state);
  // The "Edit Pinned Page" submenu, shared with the favorite menu.
  static ui::MenuItem editPinnedPage(const sidebar::Node& node, sidebar::SidebarState* state);
};

}  // namespace app
