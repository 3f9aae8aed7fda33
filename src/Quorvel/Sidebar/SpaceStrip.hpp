#pragma once

// STAND-IN for the sidebar's SpaceStrip view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include <functional>
#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SpaceStrip {
  sidebar::SidebarState* state = nullptr;
  Theme theme;
  // Owned by the view showing the strip; the Space menu writes a Space index.
  ui::Binding<std::optional<int>> confirmDelete;
  ui::Binding<std::optional<int>> pickIcon;
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
