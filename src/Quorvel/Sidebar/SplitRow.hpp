#pragma once

// A split of the sidebar in one row: its panes side by side, sharing the
// row's width evenly, with a faint divider between neighbours. Each pane
// shows its favicon and title (medium weight for the selected tab), selects
// its tab on a click, has the tab's context menu and drags as that tab. The
// whole row takes the card highlight when any pane is selected and the
// hover colour under the pointer, like a single row.

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SplitRow {
  sidebar::Node node;  // a split; its children are the panes, all tabs
  int depth = 0;
  sidebar::SidebarState* state = nullptr;
  Theme theme;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
