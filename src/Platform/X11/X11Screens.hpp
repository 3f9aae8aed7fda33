#pragma once

// Screens on X11: the XRandR monitors, the primary first (it is the main
// screen) and the rest in the server's order; the whole root window when
// the server lists none. A visible frame is the monitor within the window
// manager's work area of the current desktop (_NET_WORKAREA,
// _NET_CURRENT_DESKTOP), or where it gives none, less the struts that docks
// reserve (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT); see visibleAreas.
// Frames are in model coordinates.

#include <vector>

#include "Base/Geometry.hpp"
#include "Platform/WindowSystem.hpp"

namespace platform::x11 {

class Connection;

// `root` is the root window's size.
std::vector<Screen> readScreens(Connection& connection, base::Size root);

}  // namespace platform::x11
