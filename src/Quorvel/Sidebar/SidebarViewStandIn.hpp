#pragma once

// STAND-IN for the sidebar view (built by the sidebar views issues): what a
// sidebar panel shows until then, an empty column as wide as the sidebar,
// filled top to bottom with the current Space's background colours.

#include "SidebarCore/SidebarState.hpp"
#include "UI/View.hpp"

namespace app {

struct SidebarViewStandIn {
  const sidebar::SidebarState* state = nullptr;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
