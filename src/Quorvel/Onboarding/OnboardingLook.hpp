#pragma once

// The look every onboarding view shares: the `Welcome` palette, the dark
// backdrop of the welcome and What's New windows, the two button styles and
// the two frames the onboarding stage shows a page in (a demonstration
// frame, which clips, and a setup frame, which does not). Drawing only; main
// thread only.

#include <functional>
#include <string>

#include "UI/Views.hpp"

namespace app {

struct Welcome {
  static constexpr ui::Color denim = ui::Color::rgb(0.27, 0.42, 0.75);
  static constexpr ui::Color denimDeep = ui::Color::rgb(0.20, 0.32, 0.62);
  static constexpr ui::Color sun = ui::Color::rgb(0.96, 0.76, 0.30);
  static constexpr ui::Color ink = ui::Color::rgb(0.07, 0.08, 0.11);
  static constexpr ui::Color panel = ui::Color::rgb(0.11, 0.12, 0.16);
  static constexpr ui::Color line = ui::Color::gray(1, 0.09);
  static constexpr ui::Color good = ui::Color::rgb(0.42, 0.82, 0.55);
};

// The size of the stage's frames.
inline constexpr base::Size onboardingStageSize{740, 360};

// The backdrop: ink, a denim glow at the top left and a warm one at the
// bottom right.
ui::View WelcomeBackground();

// The large capsule button (the page's primary action).
ui::View PrimaryButton(ui::View label, std::function<void()> action);
ui::View PrimaryButton(std::string title, std::function<void()> action);

// The small capsule button; `tint` colours its label.
ui::View SmallButton(ui::View label, ui::Color tint, std::function<void()> action);
ui::View SmallButton(std::string title, ui::Color tint, std::function<void()> action);

// The application's icon, `side` points square. The application carries no
// icon image, so this is a rounded tile in the welcome palette with the
// sidebar symbol.
ui::View ApplicationIcon(double side);
// The same with a shadow of `color`, blurred by `radius`, `y` points below:
// cast by the tile, which holds the rest, so that a moving or scaling icon
// does not blur its pixels again each frame.
ui::View ApplicationIcon(double side, ui::Color color, double radius, double y);

// The frame of a demonstration or a read-only panel: a dark gradient, clipped.
ui::View DemoFrame(ui::View content);
// The frame of a page the user fills in: the panel colour; does not clip.
ui::View SetupFrame(ui::View content);

}  // namespace app
