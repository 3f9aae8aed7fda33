#pragma once

// The Chrome page: how many profiles the browser has, one row per profile
// in which the user picks the profiles for the sidebar and adds the
// extension, and a note on adding it later. Applying the picks is the
// primary button's work, not the page's.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct ChromePanel {
  std::shared_ptr<OnboardingModel> model;

  // "1 Chrome profile", "0 Chrome profiles", with the browser's name.
  static std::string header(std::size_t profiles, std::string_view browser);
  // Whether the header says the extension is not available yet: the store
  // is not live and some profile has it neither installed nor connected.
  static bool extensionComingSoon(const OnboardingModel& model);
  static std::string footer(std::string_view browser);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
