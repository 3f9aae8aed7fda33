#pragma once

// Rectangles measured from a top edge (y down) and the model's rectangles
// (y up) convert by one formula, the same both ways: x stays, and
// y' = height - (y + h), where `height` is the height of the reference area
// (for X11, the root window). Converting twice gives the rectangle back.

#include "Base/Geometry.hpp"

namespace platform {

inline base::Rect flipped(const base::Rect& r, double height) {
  return base::Rect{r.x(), height - r.maxY(), r.width(), r.height()};
}

// A point has no height: y' = height - y.
inline base::Point flipped(base::Point p, double height) { return base::Point{p.x, height - p.y}; }

}  // namespace platform
