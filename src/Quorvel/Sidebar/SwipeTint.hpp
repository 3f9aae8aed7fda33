#pragma once

// STAND-IN for the sidebar's SwipeTint view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include <functional>
#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SwipeTint {
  sidebar::SidebarState* state = nullptr;
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
