#pragma once

// The round "Scroll to bottom" button over a Space's list: a dark arrow on a
// white disc with a soft shadow, the same on every theme.

#include <functional>
#include <string_view>

#include "UI/Views.hpp"

namespace app {

struct ScrollDownButton {
  std::function<void()> action;

  static constexpr double side = 30;
  static constexpr std::string_view label = "Scroll to bottom";
  // The light theme's text colour, whatever the Space's theme: the disc is
  // always white.
  static constexpr ui::Color glyph = ui::Color::rgb255(29, 29, 36);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
