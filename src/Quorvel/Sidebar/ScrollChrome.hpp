#pragma once

// What the sidebar draws over the current Space's list: the thin scroll
// thumb while the list moves, fading a moment after the last movement, and
// the "Scroll to bottom" button while more than 40 points of the list lie
// below the visible area. It reads the shared scroll model and only ever
// hides the thumb again.

#include <functional>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct ScrollChrome {
  ScrollModel* model = nullptr;
  Theme theme;
  std::function<void()> jump;  // scrolls the list to its end

  // Seconds after the last movement before the thumb fades, and the fade.
  static constexpr double hideDelay = 1.2;
  static constexpr double fadeDuration = 0.3;
  // The button shows while more than this many points lie below.
  static constexpr double moreBelow = 40;
  static constexpr double buttonMargin = 10;
  static constexpr double buttonAnimation = 0.2;

  // Whether more than 40 points of the list lie below the visible area.
  static bool more(const ScrollMetrics& metrics);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
