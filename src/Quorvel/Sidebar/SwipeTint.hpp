#pragma once

// A wash of the neighbouring Space's background over the window's own while
// a swipe brings that Space in: its top-to-bottom gradient, growing with the
// swipe to the strength the window draws a Space's gradient at. Nothing
// when no swipe is under way or the swipe leads past the last or first
// Space (the edge pages have no tint).
//
//   SwipeTint{&state}   // in the window's background, above its own gradient

#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SwipeTint {
  sidebar::SidebarState* state = nullptr;

  // How strongly the window draws a Space's gradient over the backdrop.
  static constexpr double darkStrength = 0.8;
  static constexpr double lightStrength = 0.88;

  // The tint's opacity for a swipe `offset` points along, over a neighbour
  // with a dark or a light theme: full strength once the swipe has gone a
  // whole page.
  static double opacityFor(double offset, bool dark);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
