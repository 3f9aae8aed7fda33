#pragma once

// The large stage of the welcome window: the current page's panel or
// demonstration in its frame, a setup frame for the pages the user fills in
// and a demonstration frame for the others.

#include <memory>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct OnboardingStage {
  std::shared_ptr<OnboardingModel> model;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
