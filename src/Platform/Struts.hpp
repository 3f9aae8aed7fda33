#pragma once

// What docks and panels reserve at the edges of the desktop (the EWMH
// _NET_WM_STRUT_PARTIAL values), and the part of a monitor they leave free.
// Everything here is in the desktop's top-left coordinates (y down), as the
// window manager states it; the window system converts the result.

#include <optional>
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

// The visible part of each monitor (the main monitor first). `workArea` is
// the window manager's own account of the free part of the desktop
// (_NET_WORKAREA of the current desktop), which also holds the margins it
// keeps itself; the struts serve where it gives none. The work area is one
// rectangle for the whole desktop, so it cannot say on which monitor a panel
// stands: with several monitors it serves the main one (where desktops keep
// their panels), and the others go by the struts. A work area that leaves a
// monitor nothing is not taken for it.
std::vector<base::Rect> visibleAreas(const std::vector<base::Rect>& monitors, std::optional<base::Rect> workArea,
                                     const std::vector<Strut>& struts, base::Size desktop);

// The work area of desktop `current` out of _NET_WORKAREA's values (four per
// desktop); none when the list does not hold it or it is empty.
std::optional<base::Rect> workAreaOf(const std::vector<long>& values, long current);

}  // namespace platform
