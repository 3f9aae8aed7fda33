#pragma once

// One favorite of the grid: its favicon on a rounded tile as wide as its
// column and `height` high. The tile is filled with the card colour when its
// tab is selected (outlined, and in a light theme lifted by a faint shadow),
// with the hover colour while the pointer is over it, else with the fill
// colour. A click activates the favorite; a drag carries its id; a right
// click opens the favorite's menu; the tooltip is its stored title.

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct FavoriteTile {
  sidebar::Node fav;  // a tab
  sidebar::SidebarState* state = nullptr;
  Theme theme;
  double height = 47;

  static constexpr double cornerRadius = 10;
  static constexpr double iconSize = 20;
  static constexpr double outlineWidth = 1.5;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
