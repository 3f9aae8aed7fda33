#pragma once

// STAND-IN for the sidebar view, which is not built yet (no Space list, strip,
// address pill or toolbar): what a sidebar panel shows until it is, an empty
// column as wide as the sidebar, filled top to bottom with the current Space's
// background colours.

#include "SidebarCore/SidebarState.hpp"
#include "UI/View.hpp"

namespace app {

struct SidebarViewStandIn {
  const sidebar::SidebarState* state = nullptr;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
