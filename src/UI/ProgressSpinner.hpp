#pragma once

// A small spinning progress indicator, 16 × 16 points: twelve spokes in the
// foreground colour, the brightest one going round once a second. It turns
// on the host's run-loop clock (virtual time in tests) and asks for its next
// step only while it is painted, so a spinner that is not shown (removed,
// hidden, in a window that does not paint) costs nothing.
//
//   HStack(8, {ProgressSpinner(), Text("Waiting…")})

#include "UI/View.hpp"

namespace ui {

View ProgressSpinner();

}  // namespace ui
