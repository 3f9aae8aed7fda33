#pragma once

// The last page: the application's icon beside a checklist of what the
// onboarding set up and what is still open. The checklist follows the
// model: the window's refresh updates which Chrome profiles have the
// extension, and the login line says what the application really did with
// the login pick.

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

  // How the user knows the Chrome-family browser the profiles belong to:
  // its name without the maker's ("Chromium", "Chrome Beta"), or "Chrome"
  // when the profiles name none or several.
  static std::string browserName(const std::vector<ChromeProfiles::Info>& profiles);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
