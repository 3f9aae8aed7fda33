#pragma once

// The Safari page: asks for the permission to drive Safari and shows where
// that request stands. Safari does not exist on this desktop, so the request
// ends refused; the page says so plainly and points nowhere else.

#include <memory>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct SafariPanel {
  // Shared: a window that is closing may still build once more after the
  // flow has let go of its model.
  std::shared_ptr<OnboardingModel> model;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
