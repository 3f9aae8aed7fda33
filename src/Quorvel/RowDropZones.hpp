#pragma once

// Makes a row of a Space page (a tab, a folder or a split) a drop target for
// the rows dragged inside the sidebar: the upper band puts the dragged item
// before the row's node, the lower band after it, and the middle band puts
// it into a folder or joins the dragged tab to the row's split. While a drag
// hovers, the row shows where the item would go.

#include <optional>
#include <string>

#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct RowDropZones {
  enum class Zone { above, below, merge, into };

  std::string id;  // the row's node
  bool isFolder = false;
  sidebar::SidebarState* state = nullptr;
  ui::View content;  // the row

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
