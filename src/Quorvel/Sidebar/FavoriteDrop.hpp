#pragma once

// The drop handler of the favorites grid, made anew by every build of the
// grid. While a tab of this window is dragged over the grid it places the
// grid's placeholder at the slot under the pointer; a drop there makes the
// tab a favorite at that slot, or moves a favorite to it, as one undoable
// step. Folders and splits are refused, and so is every drag when this
// window has no dragged item.
//
//   FavoriteDrop{&state, slot, count, cols, height, width}.handler()

#include <optional>

#include "Base/Geometry.hpp"
#include "Quorvel/Sidebar/FavoritesGrid.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct FavoriteDrop {
  sidebar::SidebarState* state = nullptr;
  ui::Binding<std::optional<int>> slot;  // where the grid shows its placeholder
  int count = 0;        // favorites shown: the dragged one and the placeholder not counted
  int cols = 1;         // columns of the grid
  double height = 47;   // tile height
  double width = FavoritesGrid::initialWidth;  // the grid's content width

  // The spacing between columns and between rows of the grid.
  static constexpr double spacing = 8;

  // The slot under `location` (in the grid's coordinates, margins included,
  // y down) of a grid of `cols` columns `width` wide with tiles `height`
  // high holding `count` items: always within 0 ... count. A grid too
  // narrow for its spacing puts every location in the first column.
  static int slotAt(base::Point location, int count, int cols, double height, double width);

  // Whether this window's dragged item is a tab that is found in the model.
  bool canDrop() const;
  // Shows the placeholder at the slot under `location`, or none when the
  // drag cannot be dropped; writes the slot only when it differs.
  void update(base::Point location) const;

  bool validateDrop(const ui::DropInfo& info) const;
  void dropEntered(const ui::DropInfo& info) const;
  void dropUpdated(const ui::DropInfo& info) const;
  void dropExited(const ui::DropInfo& info) const;
  // Takes the drop while the placeholder shows and the drag carries text;
  // the placeholder goes in every case. A taken drop ends this window's
  // drag; the id the text carries is what moves, and one that names nothing
  // changes nothing.
  bool performDrop(const ui::DropInfo& info) const;

  // The same answers as the view layer's drop handler.
  ui::DropDelegate handler() const;
};

}  // namespace app
