/*
 * Builds the list of screens from the server's monitors and the space that docks and the window
 * manager reserve. Monitors, work area and struts are gathered in root window coordinates,
 * visibleAreas() combines them, and only the finished frames are flipped into model coordinates.
 * Nothing is cached, so each call queries the server afresh.
 */
#include "Platform/X11/X11Screens.hpp"

#include "Platform/X11/Xlib.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Platform/Coordinates.hpp"
#include "Platform/Struts.hpp"
#include "Platform/X11/X11Connection.hpp"

namespace platform::x11 {

namespace {

// Looks at each window the window manager lists; one with neither property adds nothing.
std::vector<Strut> readStruts(Connection& connection, base::Size desktop) {
  const Atoms& atoms = connection.atoms();
  std::vector<Strut> struts;
  for (::Window client : connection.windows(connection.root(), atoms._NET_CLIENT_LIST)) {
    auto partial = connection.cardinals(client, atoms._NET_WM_STRUT_PARTIAL);
    // The twelve values are the left, right, top and bottom widths, then a start and end for each
    // edge in that order. The older property is skipped for such a window, or its space would be
    // reserved twice.
    if (partial.size() >= 12) {
      auto v = [&](int i) { return static_cast<double>(partial[static_cast<std::size_t>(i)]); };
      struts.push_back(Strut{v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11)});
      continue;
    }
    auto whole = connection.cardinals(client, atoms._NET_WM_STRUT);
    if (whole.size() >= 4) {
      struts.push_back(Strut::wholeEdges(static_cast<double>(whole[0]), static_cast<double>(whole[1]),
                                         static_cast<double>(whole[2]), static_cast<double>(whole[3]), desktop));
    }
  }
  return struts;
}

}  // namespace

std::vector<Screen> readScreens(Connection& connection, base::Size root) {
  std::vector<Strut> struts = readStruts(connection, root);

  std::vector<Screen> screens;
  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* monitors = XRRGetMonitors(connection.display(), connection.root(), True, &count);
  std::vector<std::pair<bool, base::Rect>> found;
  for (int i = 0; i < count; ++i) {
    found.emplace_back(monitors[i].primary != 0,
                       base::Rect{static_cast<double>(monitors[i].x), static_cast<double>(monitors[i].y),
                                  static_cast<double>(monitors[i].width), static_cast<double>(monitors[i].height)});
  }
  if (monitors) XRRFreeMonitors(monitors);
  if (found.empty()) found.emplace_back(true, base::Rect{0, 0, root.width, root.height});
  // The primary monitor is the main screen; the rest keep the server's order.
  std::stable_partition(found.begin(), found.end(), [](const auto& m) { return m.first; });
  std::vector<base::Rect> frames;
  for (const auto& m : found) frames.push_back(m.second);
  const auto current = connection.cardinals(connection.root(), connection.atoms()._NET_CURRENT_DESKTOP);
  const auto workArea = workAreaOf(connection.cardinals(connection.root(), connection.atoms()._NET_WORKAREA),
                                   current.empty() ? 0 : current[0]);
  // The result is matched to the frames by index, so the frames must be in their final order by
  // now.
  const std::vector<base::Rect> visible = visibleAreas(frames, workArea, struts, root);
  // Ids follow the position in the list: if the second of three monitors is primary, it gets 1,
  // the first gets 2 and the third 3. A change of primary therefore renumbers the screens.
  std::uint32_t id = 1;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    screens.push_back(Screen{.id = id++,
                             .frame = flipped(frames[i], root.height),
                             .visibleFrame = flipped(visible[i], root.height)});
  }
  return screens;
}

}  // namespace platform::x11
