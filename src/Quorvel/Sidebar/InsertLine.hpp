#pragma once

// The insertion indicator a row shows while a dragged row would land just
// above or below it: a small white ring followed by a white bar, 7 points
// high, kept 12 points in from both edges of what it is offered.

#include "UI/Views.hpp"

namespace app {

struct InsertLine {
  static constexpr double height = 7;
  static constexpr double ring = 7;
  static constexpr double ringLine = 1.5;
  static constexpr double barHeight = 2;
  static constexpr double inset = 12;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
