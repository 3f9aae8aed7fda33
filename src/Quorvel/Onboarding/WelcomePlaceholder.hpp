#pragma once

// What the welcome window shows of the current page until the onboarding's
// own pages are drawn: the page's title, the primary button, and a row with
// Back and the page's secondary button, all driving the model.

#include <memory>
#include <string>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct WelcomePlaceholder {
  // Shared: a window that is closing may still build once more after the
  // flow has finished and let go of its model.
  std::shared_ptr<OnboardingModel> model;

  static std::string title(sidebar::OnboardingPage page);
  // The secondary button's title; empty on pages without one.
  static std::string secondaryTitle(sidebar::OnboardingPage page);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
