#pragma once

// STAND-IN for the sidebar's SpaceList view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include <functional>
#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SpaceList {
  sidebar::SidebarState* state = nullptr;
  int index = 0;         // of the Space in the layout's Spaces
  bool current = false;  // the page of the current Space
  Theme theme;           // of this Space
  ScrollModel* scroll = nullptr;  // the view's, fed only by the current list
  bool chrome = true;    // may show the scroll chrome
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
