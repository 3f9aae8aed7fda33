#pragma once

// The browsers page: one card for each Chrome-family browser found here
// (Google Chrome's channels, Chromium), by its own name and with its profile
// count, then Safari's where Safari can be driven. Without any of them one
// card says that Chrome or Chromium is needed and how to get it. It only
// reads the model.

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
  // Narrower when more cards share the row.
  double width = widest;

  static constexpr double widest = 300;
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
  // listed profiles come from ("Chromium", "Google Chrome Beta"); without
  // profiles, the one browser installed; none when the profiles come from
  // several browsers, or none is listed and several or none are installed.
  static std::optional<std::string> chromeName(const OnboardingModel& model);
  // The same where a text needs a name at all: "your browser" for none.
  static std::string browserName(const OnboardingModel& model);
  // "1 profile found · needs the Quorvel extension", "2 profiles found · 1
  // connected", "1 profile found · connected"; or the text for a machine
  // without the browser.
  static std::string chromeDetail(bool hasChrome, std::size_t profiles, std::size_t connected = 0);
  // The cards in the row, in the browser table's order (a profile counts
  // for the browser it belongs to, ChromeProfiles::browserOf), Safari's
  // last where there is Safari.
  static std::vector<BrowserCard> cards(const OnboardingModel& model);
  static BrowserCard safariCard();

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
