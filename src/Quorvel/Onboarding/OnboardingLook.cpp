#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

namespace {

constexpr double frameRadius = 22;

// The border and shadow both frames share.
View framed(View view) {
  return view.overlay(ui::RoundedRectangle(frameRadius).strokeBorder(Welcome::line, {.lineWidth = 1}))
      .shadow(Color::black().opacity(0.45), 24, 0, 10);
}

}  // namespace

View WelcomeBackground() {
  return ui::ZStack({
      View(Welcome::ink),
      View(ui::LinearGradient{{{Welcome::denim.opacity(0.38), 0}, {Color::clear(), 0.75}},
                              ui::UnitPoint{0.12, 0},
                              ui::UnitPoint{0.6, 0.75}}),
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
                  .contentShape(ui::Capsule())
                  .shadow(Welcome::denim.opacity(0.45), 12, 0, 4);
  return ui::Button(std::move(face), std::move(action));
}

View PrimaryButton(std::string title, std::function<void()> action) {
  return PrimaryButton(ui::Text(std::move(title)), std::move(action));
}

View SmallButton(View label, Color tint, std::function<void()> action) {
  View face = label.font(Font::system(12, Font::Weight::semibold))
                  .foreground(tint)
                  .padding(ui::Edges::horizontal, 12)
                  .frame({.height = 26})
                  .background(ui::Capsule().fill(Color::gray(1, 0.10)))
                  .overlay(ui::Capsule().strokeBorder(Color::gray(1, 0.12), {.lineWidth = 1}))
                  .contentShape(ui::Capsule());
  return ui::Button(std::move(face), std::move(action));
}

View SmallButton(std::string title, Color tint, std::function<void()> action) {
  return SmallButton(ui::Text(std::move(title)), tint, std::move(action));
}

View DemoFrame(View content) {
  View inner = ui::ZStack({
                   View(ui::LinearGradient::evenly({Color::rgb(0.13, 0.15, 0.22), Color::rgb(0.09, 0.10, 0.14)})),
                   std::move(content),
               })
                   .frame(onboardingStageSize.width, onboardingStageSize.height)
                   .clipShape(ui::RoundedRectangle(frameRadius));
  return framed(std::move(inner));
}

View SetupFrame(View content) {
  View inner = content.frame(onboardingStageSize.width, onboardingStageSize.height)
                   .background(ui::RoundedRectangle(frameRadius).fill(Welcome::panel));
  return framed(std::move(inner));
}

}  // namespace app
