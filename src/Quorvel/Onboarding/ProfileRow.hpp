#pragma once

// One Chrome profile on the Chrome page: a tick box that picks it for the
// sidebar, its avatar, its name and folder, and at the trailing end where
// its extension stands (connected, added, asked for, or not yet available),
// with the button that adds it. The row changes the model only through the
// tick box and its buttons.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

// A check box without a visible label, on the dark onboarding panels; its
// label names it for accessibility. A disabled box is drawn faint and takes
// no click.
struct TickBox {
  std::string label;
  bool on = false;
  bool disabled = false;
  std::function<void(bool on)> changed;

  static constexpr double side = 16;

  ui::View body(ui::Ctx& ctx) const;
};

struct ProfileRow {
  std::shared_ptr<OnboardingModel> model;
  ChromeProfiles::Info profile;

  static constexpr double height = 54;

  // Where the profile's extension stands, in the order the row checks.
  enum class Status { connected, openBrowser, connecting, waiting, addExtension, comingSoon };
  // What the model knows about one profile.
  struct Facts {
    bool connected = false;
    bool installed = false;
    bool browserRunning = true;
    bool storeLive = false;
    bool requested = false;
  };
  static Facts factsOf(const OnboardingModel& model, const std::string& folder);
  // The first status whose condition holds: connected; added while the
  // browser is closed; added; asked for (only while the store is live); the
  // button; coming soon.
  static Status statusOf(const Facts& facts);
  // The status's visible text; `browser` names the Chrome-family browser.
  static std::string statusText(Status status, std::string_view browser);
  // How the status reads to accessibility for a profile named `name`.
  static std::string statusAccessibility(Status status, std::string_view name, std::string_view browser);

  // The tick box: picks or unpicks the folder.
  static void setPicked(OnboardingModel& model, const std::string& folder, bool picked);
  // "Add extension": asks for the extension, picks the profile, then opens
  // what the application gives for adding it.
  static void requestExtension(OnboardingModel& model, const WelcomeActions& actions, const std::string& folder);

  // The trailing part of the row.
  ui::View status(const WelcomeActions& actions, std::string_view browser) const;
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
