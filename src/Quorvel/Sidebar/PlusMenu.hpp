#pragma once

// The small menu the sidebar's bottom bar opens from its "New" button:
// "New Space", "New Folder", a divider, "New Split" and "New Tab", each a
// full-width row with an icon, a title and, for the last two, a shortcut
// hint (text only: it binds no key). A click on a row runs that row's
// callback and nothing else. The row last entered by the pointer stays lit;
// "New Tab" is lit when the menu opens.

#include <functional>

#include "UI/Views.hpp"

namespace app {

struct PlusMenu {
  std::function<void()> newSpace;
  std::function<void()> newFolder;
  std::function<void()> newSplit;
  std::function<void()> newTab;

  // The background of the popover that shows the menu.
  static constexpr ui::Color popoverBackground = ui::Color::rgb255(0, 1, 8);
  // Wide enough for "New Split" beside its chord spelled out ("Super+Shift+=").
  static constexpr double width = 250;
  static constexpr double inset = 14;  // around the rows

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
