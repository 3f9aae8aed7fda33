#pragma once

// Other programs' windows on X11, as the window list describes them: the
// process from _NET_WM_PID, the application's identity from WM_CLASS, the
// frame around the client from _NET_FRAME_EXTENTS (in model coordinates),
// on screen when viewable and not hidden, and the layer from the window's
// type and state.

#include "Platform/WindowSystem.hpp"

namespace platform::x11 {

class Connection;

// A window that is gone reads as off screen. `rootHeight` is the root
// window's height.
WindowInfo clientInfo(Connection& connection, unsigned long client, double rootHeight);

}  // namespace platform::x11
