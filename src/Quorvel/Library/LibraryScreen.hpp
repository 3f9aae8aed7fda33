#pragma once

// The Library's root view: a dark screen over a sidebar window and its page,
// with the rail at its left (the four sections, Settings, Welcome and the
// way back) and the section shown beside it. The rail's Settings, Welcome and
// way back go through the window's LibraryActions. A section's view is made afresh
// whenever its section becomes the one shown; closing and reopening the
// Library keeps it as it was.

#include <functional>

#include "Quorvel/Library/LibrarySection.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct LibraryScreen {
  sidebar::SidebarState* state = nullptr;
  LibrarySectionPreference* section = nullptr;

  static constexpr double railWidth = 112;
  static constexpr double itemWidth = 97;
  static constexpr double itemHeight = 80;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
