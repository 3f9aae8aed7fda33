#pragma once

// The preferences page: three picks made during the onboarding (open at
// login, the web search engine, the age after which Today tabs are
// archived); there is no updater, so no update switch. The controls change only the model; the picks
// reach the system when the onboarding finishes, and only if this page was
// shown.

#include <cstdint>
#include <memory>
#include <string>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "UI/Views.hpp"

namespace app {

struct PreferencesPanel {
  // Shared: a window that is closing may still build once more after the
  // flow has let go of its model.
  std::shared_ptr<OnboardingModel> model;

  // One preference: its symbol, title and subtitle, and its control at the
  // trailing edge.
  static ui::View row(std::string symbol, std::string title, std::string subtitle, ui::View control);

  // The search-engine menu: every engine by its name.
  settings::PopUpMenu engineMenu() const;
  // The archive menu: "Never", "12 hours", "24 hours", "7 days", "30 days",
  // each standing for its number of hours. An hour count that is none of
  // them shows no entry as chosen and stays in the model until the user
  // picks one.
  settings::PopUpMenu archiveMenu() const;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
