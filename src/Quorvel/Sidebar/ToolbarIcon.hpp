#pragma once

// STAND-IN for the sidebar's ToolbarIcon view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include <functional>
#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct ToolbarIcon {
  std::string name;   // symbol name
  std::string label;  // help text and accessibility label
  Theme theme;
  std::function<void()> action;  // none: the icon ignores clicks and never lights
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
