#pragma once

// The small close control of a hovered tab row: an "xmark" in a 24-point
// square that lights faintly under the pointer. A click on it runs its
// action alone, never the row's.

#include <functional>

#include "Quorvel/Common/Theme.hpp"
#include "UI/Views.hpp"

namespace app {

struct CloseButton {
  Theme theme;
  std::function<void()> action;

  static constexpr double side = 24;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
