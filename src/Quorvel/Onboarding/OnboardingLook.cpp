#include "Quorvel/Onboarding/OnboardingLook.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "Quorvel/Onboarding/DemoPictures.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

namespace {

constexpr double frameRadius = 22;

ui::ShapeView frameShape() { return ui::RoundedRectangle(frameRadius, ui::CornerStyle::continuous); }

// The border and the shadow both frames share, around a frame of the stage
// whose backing is `backing` (named `name` among the pictures). The shadow
// is cast by the backing shape alone: the same as the whole frame's while
// the content stays inside it, and one shape that never changes while the
// content changes every frame. Nor does it cut off what a setup page draws
// past the frame. Backing, shadow and border are stills.
View framed(View content, ui::Paint backing, std::string_view name) {
  // The shadow's blur reaches three deviations (12 points each) past the
  // shape, moved 10 points down.
  constexpr double shadowReach = 3 * 12 + 10 + 2;
  return content.frame(onboardingStageSize.width, onboardingStageSize.height)
      .background(Still("stage backing " + std::string(name), onboardingStageSize, shadowReach,
                        frameShape().fill(std::move(backing)).shadow(Color::black().opacity(0.45), 24, 0, 10)))
      .overlay(Still("stage border", onboardingStageSize, 1,
                     frameShape().strokeBorder(Welcome::line, {.lineWidth = 1})));
}

// A glow from `color` at `opacity` at `center` fading out to nothing at
// `radius` points: it fades to the same colour made clear, so that no grey
// creeps in on the way.
View glow(Color color, double opacity, ui::UnitPoint center, double radius) {
  return View(ui::RadialGradient{{{color.opacity(opacity), 0}, {color.opacity(0), 1}}, center, 0, radius});
}

}  // namespace

View WelcomeBackground() {
  return ui::ZStack({
      View(Welcome::ink),
      glow(Welcome::denim, 0.38, ui::UnitPoint{0.12, 0}, 520),
      glow(Welcome::sun, 0.12, ui::UnitPoint{0.95, 1}, 460),
  });
}

View PrimaryButton(View label, std::function<void()> action) {
  View face = label.font(Font::system(14, Font::Weight::semibold))
                  .foreground(Color::white())
                  .frame({.minWidth = 260})
                  .padding(ui::Edges::horizontal, 22)
                  .frame({.height = 40})
                  .background(ui::Capsule().fill(ui::LinearGradient::evenly({Welcome::denim, Welcome::denimDeep})))
                  .overlay(ui::Capsule().strokeBorder(Color::gray(1, 0.16), {.lineWidth = 1}))
                  .contentShape(ui::Capsule());
  return ui::Button(
      [face = std::move(face)](bool pressed) {
        return face.shadow(Welcome::denim.opacity(0.45), pressed ? 4 : 12, 0, 4).scaleEffect(pressed ? 0.98 : 1);
      },
      std::move(action));
}

View PrimaryButton(std::string title, std::function<void()> action) {
  return PrimaryButton(ui::Text(std::move(title)), std::move(action));
}

View SmallButton(View label, Color tint, std::function<void()> action) {
  View text = label.font(Font::system(12, Font::Weight::semibold)).foreground(tint).padding(ui::Edges::horizontal, 12);
  return ui::Button(
      [text = std::move(text)](bool pressed) {
        return text.frame({.height = 26})
            .background(ui::Capsule().fill(Color::gray(1, pressed ? 0.18 : 0.10)))
            .overlay(ui::Capsule().strokeBorder(Color::gray(1, 0.12), {.lineWidth = 1}))
            .contentShape(ui::Capsule());
      },
      std::move(action));
}

View SmallButton(std::string title, Color tint, std::function<void()> action) {
  return SmallButton(ui::Text(std::move(title)), tint, std::move(action));
}

View ApplicationIcon(double side) { return ApplicationIcon(side, Color::clear(), 0, 0); }

View ApplicationIcon(double side, Color color, double radius, double y) {
  // Corner and symbol in proportion to the side, rounded to whole points.
  const double corner = std::round(side * 0.225);
  const double symbol = std::round(side * 0.56);
  View tile = ui::RoundedRectangle(corner).fill(ui::LinearGradient::evenly({Welcome::denim, Welcome::denimDeep}));
  if (color.alpha > 0) tile = tile.shadow(color, radius, 0, y);
  return ui::ZStack({
             std::move(tile),
             ui::RoundedRectangle(corner).strokeBorder(Color::gray(1, 0.16), {.lineWidth = 1}),
             ui::Symbol("sidebar.left").font(Font::system(symbol)).foreground(Color::white()),
         })
      .frame(side, side);
}

View DemoFrame(View content) {
  const ui::LinearGradient backing =
      ui::LinearGradient::evenly({Color::rgb(0.13, 0.15, 0.22), Color::rgb(0.09, 0.10, 0.14)});
  // The backing is painted once, by the frame behind the clipped content;
  // the clear layer keeps the stage's size for content that has none.
  return framed(ui::ZStack({Color::clear(), std::move(content)})
                    .frame(onboardingStageSize.width, onboardingStageSize.height)
                    .clipShape(frameShape()),
                backing, "demo");
}

View SetupFrame(View content) { return framed(std::move(content), Welcome::panel, "setup"); }

}  // namespace app
