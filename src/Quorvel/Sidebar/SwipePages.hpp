#pragma once

// STAND-IN for the sidebar's SwipePages view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include <functional>
#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SwipePages {
  sidebar::SidebarState* state = nullptr;
  std::function<ui::View(int index)> page;  // the page of the Space at `index`
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
