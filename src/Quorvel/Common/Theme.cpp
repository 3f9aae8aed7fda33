#include "Quorvel/Common/Theme.hpp"

namespace app {

namespace {

constexpr ui::Color kLightText = ui::Color::rgb255(29, 29, 36);
constexpr ui::Color kLightMuted = ui::Color::rgb255(145, 145, 156);

}  // namespace

Theme Theme::light() {
  return Theme{
      .top = ui::Color::rgb255(237, 237, 252),
      .bottom = ui::Color::rgb255(246, 241, 249),
      .fill = ui::Color::rgb255(227, 227, 243),
      .text = kLightText,
      .muted = kLightMuted,
      .card = ui::Color::white(),
      .hover = ui::Color::gray(1, 0.55),
      .dark = false,
  };
}

Theme Theme::of(const sidebar::Space* space) {
  // Without a colour the dark flag means nothing: the fixed theme is light.
  if (space == nullptr || !space->color) return light();
  const sidebar::RGB& c = *space->color;
  // 55 % of the Space's colour over 45 % of a pale blue (0.865, 0.875, 1).
  const ui::Color top = ui::Color::rgb(0.55 * c.r + 0.38925, 0.55 * c.g + 0.39375, 0.55 * c.b + 0.45);
  Theme theme{
      .top = top,
      .bottom = top.opacity(0.94),
      .fill = ui::Color::gray(1, 0.14),
      .dark = space->dark,
  };
  if (space->dark) {
    theme.text = ui::Color::white();
    theme.muted = ui::Color::gray(1, 0.62);
    theme.card = ui::Color::gray(1, 0.3);
    theme.hover = ui::Color::gray(1, 0.09);
  } else {
    theme.text = kLightText;
    theme.muted = kLightMuted;
    theme.card = ui::Color::white();
    theme.hover = ui::Color::gray(1, 0.55);
  }
  return theme;
}

}  // namespace app
