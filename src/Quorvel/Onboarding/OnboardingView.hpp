#pragma once

// The whole content of the welcome window: the stage with the page's panel
// or demonstration, the page dots, the page's title and text, the primary
// button and a row with Back and the page's secondary button, over the
// welcome backdrop. It draws the model's current page and changes it only
// through the model: every change of page (a button, an arrow key, Escape,
// Return or a dot) runs inside one page animation, in which the new page
// comes in from the side it lies on while the old one fades out.
//
// The pure parts (texts, the secondary button's label, what a key does) are
// functions of the page and the model, so they can be read without drawing.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "UI/Views.hpp"

namespace app {

struct OnboardingView {
  static constexpr base::Size size{820, 690};

  // Shared: a window that is closing may still build once more after the
  // flow has finished and let go of its model.
  std::shared_ptr<OnboardingModel> model;
  // The desktop's setting: pages then only fade.
  ReduceMotion reduceMotion = ReduceMotion::no;

  // The page's title and explanatory text, worded by what the model knows
  // (whether Chrome is installed, the store is live, an Arc import ran).
  static std::string title(sidebar::OnboardingPage page, const OnboardingModel& model);
  static std::string text(sidebar::OnboardingPage page, const OnboardingModel& model);
  // The secondary button's label; empty on pages without one.
  static std::string secondaryLabel(sidebar::OnboardingPage page);

  // What a key does on a page. `notHandled`: not one of the view's keys;
  // `nothing`: taken and does nothing, so no other handler sees it.
  enum class KeyAction { notHandled, nothing, next, back, secondary, primary };
  static KeyAction keyAction(ui::Key key, sidebar::OnboardingPage page);

  // The animation every change of page runs in.
  static ui::Animation pageAnimation(ReduceMotion reduceMotion);
  // Runs `change` (a move, `primary()`, `secondary()`) inside it.
  static void inPageAnimation(ReduceMotion reduceMotion, const std::function<void()>& change);
  // A move by Back, an arrow or a dot, inside the page animation.
  static void move(OnboardingModel& model, const WelcomeActions& actions, ReduceMotion reduceMotion,
                   const std::function<void(sidebar::Onboarding&)>& move);
  // Does what `key` does on the model's current page; answers whether the
  // key was taken.
  static bool press(OnboardingModel& model, const WelcomeActions& actions, ReduceMotion reduceMotion,
                    const ui::KeyEvent& event);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
