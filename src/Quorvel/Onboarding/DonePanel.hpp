#pragma once

// The last page: the application's icon beside a checklist of what the
// onboarding set up and what is still open. The checklist follows the
// model: the window's refresh updates which Chrome profiles have the
// extension, and the login line says what the application really did with
// the login pick. The Chrome-family browser is named as the browsers page
// names it ("Chromium" where that is what was found).

#include <memory>
#include <string>
#include <vector>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct DonePanel {
  struct Line {
    std::string text;
    bool done = false;
    bool operator==(const Line&) const = default;
  };

  // Shared: a window that is closing may still build once more after the
  // flow has let go of its model.
  std::shared_ptr<OnboardingModel> model;

  // The checklist, in order: Chrome (when installed), Arc (when an import
  // ran), Safari, login, and the pause shortcut, which is always last.
  std::vector<Line> lines() const;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
