#include "Platform/X11/X11Clients.hpp"

#include "Platform/X11/Xlib.hpp"

#include <algorithm>
#include <string>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Connection.hpp"

namespace platform::x11 {

WindowInfo clientInfo(Connection& connection, unsigned long client, double rootHeight) {
  Display* d = connection.display();
  const Atoms& atoms = connection.atoms();
  WindowInfo info{.id = client};
  auto pid = connection.cardinals(client, atoms._NET_WM_PID);
  if (!pid.empty()) info.pid = static_cast<int>(pid[0]);
  // 0xFFFFFFFF: on every desktop.
  auto desktop = connection.cardinals(client, connection.atom("_NET_WM_DESKTOP"));
  if (!desktop.empty() && (desktop[0] & 0xFFFFFFFFL) != 0xFFFFFFFFL) info.desktop = desktop[0];
  {
    XClassHint hint{};
    ErrorTrap trap(d);
    if (XGetClassHint(d, client, &hint)) {
      info.application = applicationIdentity(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "")
                             .value_or("");
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  XWindowAttributes attributes{};
  ::Window child = 0;
  int x = 0, y = 0;
  {
    ErrorTrap trap(d);
    bool ok = XGetWindowAttributes(d, client, &attributes) &&
              XTranslateCoordinates(d, client, connection.root(), 0, 0, &x, &y, &child);
    if (trap.finish() != 0 || !ok) {
      info.onScreen = false;
      return info;
    }
  }
  auto extents = connection.cardinals(client, atoms._NET_FRAME_EXTENTS);
  double left = 0, right = 0, top = 0, bottom = 0;
  if (extents.size() >= 4) {
    left = static_cast<double>(extents[0]);
    right = static_cast<double>(extents[1]);
    top = static_cast<double>(extents[2]);
    bottom = static_cast<double>(extents[3]);
  }
  info.decoration = FrameExtents{.left = left, .right = right, .top = top, .bottom = bottom};
  info.frame = flipped(base::Rect{x - left, y - top, attributes.width + left + right, attributes.height + top + bottom},
                       rootHeight);
  auto states = connection.atomList(client, atoms._NET_WM_STATE);
  bool hidden = std::ranges::find(states, atoms._NET_WM_STATE_HIDDEN) != states.end();
  info.onScreen = attributes.map_state == IsViewable && !hidden;
  auto types = connection.atomList(client, atoms._NET_WM_WINDOW_TYPE);
  if (std::ranges::find(types, atoms._NET_WM_WINDOW_TYPE_DOCK) != types.end()) {
    info.layer = layer::dock;
  } else if (std::ranges::find(types, atoms._NET_WM_WINDOW_TYPE_DESKTOP) != types.end()) {
    info.layer = layer::desktop;
  } else if (std::ranges::find(states, atoms._NET_WM_STATE_ABOVE) != states.end()) {
    info.layer = layer::above;
  }
  return info;
}

}  // namespace platform::x11
