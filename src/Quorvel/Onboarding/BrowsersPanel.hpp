#pragma once

// The browsers page: two cards side by side, one for the Chrome-family
// browser found here and one for Safari, each saying whether the browser is
// on this machine and what it needs. It only reads the model.

#include <memory>
#include <string>
#include <vector>

#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "UI/Views.hpp"

namespace app {

// One browser: its symbol (in the accent gradient when found, faint
// otherwise), its name, "Found" or "Not installed", and a line of detail.
struct BrowserCard {
  std::string name;
  std::string symbol;
  bool found = false;
  std::string detail;

  static constexpr double width = 300;
  static constexpr double height = 260;

  // The mark under the name: ("checkmark.circle.fill", "Found") or
  // ("minus.circle", "Not installed").
  static const char* markSymbol(bool found);
  static const char* markText(bool found);
  // How the card reads to accessibility, as one element.
  std::string accessibilityText() const;

  ui::View body(ui::Ctx& ctx) const;
};

struct BrowsersPanel {
  std::shared_ptr<OnboardingModel> model;

  // The name the pages give the Chrome-family browser: the browser all the
  // profiles come from ("Chrome" for Google Chrome itself, "Chromium", ...);
  // "Chrome" when there are none or they come from several.
  static std::string chromeName(const std::vector<ChromeProfiles::Info>& profiles);
  // "1 profile found · needs the Quorvel extension", or the text for a
  // machine without the browser.
  static std::string chromeDetail(bool hasChrome, std::size_t profiles);
  static BrowserCard chromeCard(const OnboardingModel& model);
  static BrowserCard safariCard();

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
