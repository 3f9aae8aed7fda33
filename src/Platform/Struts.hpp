#pragma once

// What docks and panels reserve at the edges of the desktop (the EWMH
// _NET_WM_STRUT_PARTIAL values), and the part of a monitor they leave free.
// Everything here is in the desktop's top-left coordinates (y down), as the
// window manager states it; the window system converts the result.

#include <vector>

#include "Base/Geometry.hpp"

namespace platform {

struct Strut {
  // Thickness reserved at each edge of the whole desktop.
  double left = 0, right = 0, top = 0, bottom = 0;
  // The span along that edge (inclusive ends, as the hint gives them).
  double leftStartY = 0, leftEndY = 0;
  double rightStartY = 0, rightEndY = 0;
  double topStartX = 0, topEndX = 0;
  double bottomStartX = 0, bottomEndX = 0;

  // A strut without spans (_NET_WM_STRUT) covers its whole edge.
  static Strut wholeEdges(double left, double right, double top, double bottom, base::Size desktop);
};

// The part of `monitor` that no strut reserves: each reserved band that
// overlaps the monitor pushes the monitor's facing edge back past it. A band
// that would leave nothing is ignored.
base::Rect visibleArea(const base::Rect& monitor, const std::vector<Strut>& struts, base::Size desktop);

}  // namespace platform
