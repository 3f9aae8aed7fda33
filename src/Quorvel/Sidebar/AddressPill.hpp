#pragma once

// The rounded field under the sidebar's toolbar: the host of the selected
// page, or a placeholder when there is none. It has no action of its own;
// the sidebar makes its whole rectangle open the command bar.

#include <string_view>

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct AddressPill {
  sidebar::SidebarState* state = nullptr;
  Theme theme;

  static constexpr std::string_view placeholder = "Search or Enter URL\u2026";
  static constexpr double fontSize = 14;
  static constexpr double inset = 12;      // text from the pill's sides
  static constexpr double minHeight = 35;
  static constexpr double cornerRadius = 10;
  static constexpr double margin = 8;      // pill from the sidebar's sides

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
