#pragma once

// The context menu of a folder row: built afresh each time it opens from the
// folder and the window's state, with no state of its own. Every item acts
// on the state when chosen.

#include <functional>
#include <string>

#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Menu.hpp"

namespace app {

struct FolderMenu {
  sidebar::Node node;  // the folder
  sidebar::SidebarState* state = nullptr;
  // Where "Copy All Links" puts the links (the view's CopyTextKey).
  std::function<void(const std::string&)> copyText = {};

  ui::Menu menu() const;

  // The stored addresses of the folder's tabs, depth first through nested
  // folders and splits, one a line with no line feed after the last; a tab
  // without an address gives no line.
  static std::string allLinks(const sidebar::Node& folder);
};

}  // namespace app
