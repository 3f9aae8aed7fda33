#pragma once

// What lies under the sidebar's gradient. There is no blur of what is
// behind a window here, so it is an opaque base in the light or dark window
// background colour: the gradient's opacity then shows against a defined
// colour rather than against whatever the window held before.

#include "UI/Views.hpp"

namespace app {

struct Translucency {
  bool dark = false;

  static constexpr ui::Color lightBackground = ui::Color::rgb255(236, 236, 236);
  static constexpr ui::Color darkBackground = ui::Color::rgb255(40, 40, 40);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
