#pragma once

// The favorites of the current Space's profile as a grid of favicon tiles,
// 8 points clear of the sidebar's edges. The number of columns and the tile
// height follow the number of items; with none the grid is an empty strip
// 8 points tall that still takes drops, and while a tab of this window is
// dragged (anywhere) it shows a dashed zone as tall as a row instead, so that
// the user can find where a first favorite goes; the zone fills while the
// drag is over it. While a tab is dragged over a grid with favorites, a
// dashed placeholder shows where the tab would land (a dragged favorite
// leaves its own place meanwhile); the whole grid with its margins is the
// drop area (FavoriteDrop).
//
//   FavoritesGrid{&state, theme}

#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/Row.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Views.hpp"

namespace app {

struct FavoritesGrid {
  sidebar::SidebarState* state = nullptr;
  Theme theme;

  // Columns and tile height for a grid of `items` items, the placeholder
  // counted.
  struct Shape {
    int columns = 1;
    double tileHeight = 47;
    bool operator==(const Shape&) const = default;
  };
  static Shape shapeFor(int items);

  static constexpr double margin = 8;         // on both sides
  static constexpr double spacing = 8;        // between columns and between rows
  static constexpr double emptyHeight = 4;    // the strip of an empty grid
  static constexpr double emptyMargin = 2;    // above and below the strip and the drop zone
  static constexpr double dropZoneHeight = Row::height;  // the empty grid's zone during a drag
  // The width assumed until the grid has been measured: the sidebar's less
  // the margins.
  static constexpr double initialWidth = sidebar::SidebarWindows::sidebarWidth - 2 * margin;
  static constexpr double slotDuration = 0.15;
  static constexpr double placeholderCornerRadius = 10;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
