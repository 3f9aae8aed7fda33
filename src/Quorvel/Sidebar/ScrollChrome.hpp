#pragma once

// STAND-IN for the sidebar's ScrollChrome view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include <functional>
#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct ScrollChrome {
  ScrollModel* model = nullptr;
  Theme theme;
  std::function<void()> jump;  // scrolls the list to its end
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
