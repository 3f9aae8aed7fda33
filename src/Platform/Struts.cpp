/*
 * Works out which part of each monitor stays free, in desktop coordinates. visibleAreas() takes
 * the work area, as workAreaOf() cuts it from the flat list, for the first monitor and otherwise
 * falls back to visibleArea(), which trims a monitor edge by edge with every strut in turn.
 */
#include "Platform/Struts.hpp"

#include <algorithm>

namespace platform {

Strut Strut::wholeEdges(double left, double right, double top, double bottom, base::Size desktop) {
  // Ends are inclusive: a desktop 1080 high gives 0 to 1079, and visibleArea() adds the 1 back.
  return Strut{.left = left, .right = right, .top = top, .bottom = bottom,
               .leftStartY = 0, .leftEndY = desktop.height - 1,
               .rightStartY = 0, .rightEndY = desktop.height - 1,
               .topStartX = 0, .topEndX = desktop.width - 1,
               .bottomStartX = 0, .bottomEndX = desktop.width - 1};
}

base::Rect visibleArea(const base::Rect& monitor, const std::vector<Strut>& struts, base::Size desktop) {
  double x0 = monitor.minX(), y0 = monitor.minY(), x1 = monitor.maxX(), y1 = monitor.maxY();
  auto band = [&](double x, double y, double w, double h) { return base::Rect{x, y, w, h}; };
  for (const auto& s : struts) {
    if (s.left > 0) {
      // Bands are measured from the desktop's edge, not the monitor's: on a monitor from 1920 to
      // 3840, left = 1970 moves x0 to 1970, while left = 50 does not reach it. The max keeps the
      // deepest of several struts.
      base::Rect r = band(0, s.leftStartY, s.left, s.leftEndY - s.leftStartY + 1);
      if (r.intersects(monitor) && r.maxX() < x1) x0 = std::max(x0, r.maxX());
    }
    if (s.right > 0) {
      base::Rect r = band(desktop.width - s.right, s.rightStartY, s.right, s.rightEndY - s.rightStartY + 1);
      if (r.intersects(monitor) && r.minX() > x0) x1 = std::min(x1, r.minX());
    }
    if (s.top > 0) {
      base::Rect r = band(s.topStartX, 0, s.topEndX - s.topStartX + 1, s.top);
      if (r.intersects(monitor) && r.maxY() < y1) y0 = std::max(y0, r.maxY());
    }
    if (s.bottom > 0) {
      base::Rect r = band(s.bottomStartX, desktop.height - s.bottom, s.bottomEndX - s.bottomStartX + 1, s.bottom);
      if (r.intersects(monitor) && r.minY() > y0) y1 = std::min(y1, r.minY());
    }
  }
  return base::Rect{x0, y0, x1 - x0, y1 - y0};
}

std::vector<base::Rect> visibleAreas(const std::vector<base::Rect>& monitors, std::optional<base::Rect> workArea,
                                     const std::vector<Strut>& struts, base::Size desktop) {
  std::vector<base::Rect> areas;
  areas.reserve(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const base::Rect& monitor = monitors[i];
    if (workArea && i == 0) {
      base::Rect inside = monitor.intersection(*workArea);
      if (inside.width() > 0 && inside.height() > 0) {
        areas.push_back(inside);
        continue;
      }
    }
    areas.push_back(visibleArea(monitor, struts, desktop));
  }
  return areas;
}

std::optional<base::Rect> workAreaOf(const std::vector<long>& values, long current) {
  if (current < 0) current = 0;
  // Counting whole groups of four drops a partial last group and keeps the multiplication below in
  // range: 8 values hold desktops 0 and 1, and desktop 1 starts at index 4.
  if (static_cast<unsigned long>(current) >= values.size() / 4) return std::nullopt;
  const auto at = static_cast<std::size_t>(current) * 4;
  const base::Rect area{static_cast<double>(values[at]), static_cast<double>(values[at + 1]),
                        static_cast<double>(values[at + 2]), static_cast<double>(values[at + 3])};
  if (area.width() <= 0 || area.height() <= 0) return std::nullopt;
  return area;
}

}  // namespace platform
