/*
 * Turns the model's browser and profile lists into a row of equally wide cards.
 * BrowsersPanel::cards does the work: it counts profiles per browser, falls back to a general card
 * when that yields none, appends Safari and then sets the widths, and body just lays the result
 * out. chromeName and browserName supply a browser's name for running text, and chromeDetail words
 * the counts on a card.
 */
#include "Quorvel/Onboarding/BrowsersPanel.hpp"

#include <algorithm>
#include <cmath>

#include "Base/Text.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

const char* BrowserCard::markSymbol(bool found) { return found ? "checkmark.circle.fill" : "minus.circle"; }

const char* BrowserCard::markText(bool found) { return found ? "Found" : "Not installed"; }

// Joins the three texts in the order they are drawn, for example "Chromium, Found, 1 profile found
// · connected".
std::string BrowserCard::accessibilityText() const {
  return name + ", " + markText(found) + ", " + detail;
}

View BrowserCard::body(ui::Ctx&) const {
  // Both branches are wrapped in ui::Paint because a gradient and a plain colour are different
  // types, and the conditional needs one.
  const ui::Paint symbolPaint =
      found ? ui::Paint(ui::LinearGradient::evenly({Welcome::sun, Welcome::denim}, ui::UnitPoint::topLeading(),
                                                   ui::UnitPoint::bottomTrailing()))
            : ui::Paint(Color::gray(1, 0.3));
  const Color markColor = found ? Welcome::good : Color::gray(1, 0.5);
  // The detail wraps at the card's width less 60, which is 240 on a card of 300, so the text
  // follows when cards get narrower.
  return ui::VStack(ui::HorizontalAlignment::center, 14,
                    {
                        ui::Symbol(symbol).font(Font::system(46, Font::Weight::light)).foreground(symbolPaint),
                        ui::Text(name).font(Font::system(18, Font::Weight::semibold)).lineLimit(1),
                        ui::HStack(ui::VerticalAlignment::center, 5,
                                   {ui::Symbol(markSymbol(found)), ui::Text(markText(found))})
                            .font(Font::system(12.5, Font::Weight::semibold))
                            .foreground(markColor),
                        ui::Text(detail)
                            .font(Font::system(12))
                            .foreground(Color::gray(1, 0.55))
                            .multilineTextAlignment(ui::TextAlignment::center)
                            .frame({.width = width - 60}),
                    })
      .frame(width, height)
      .background(ui::RoundedRectangle(18).fill(Color::gray(1, 0.05)))
      .overlay(ui::RoundedRectangle(18).strokeBorder(Welcome::line, {.lineWidth = 1}))
      .accessibilityLabel(accessibilityText());
}

std::optional<std::string> BrowsersPanel::chromeName(const OnboardingModel& model) {
  const std::vector<ChromeProfiles::Info>& profiles = model.chromeProfiles();
  if (profiles.empty()) return ChromeProfiles::soleBrowserName(model.browsers());
  // The first profile's browser is the yardstick for the rest. Comparing pointers is enough, since
  // browserOf identifies a browser by its entry in the browser table; cards relies on the same.
  const ChromeProfiles::Browser* browser = ChromeProfiles::browserOf(profiles.front());
  for (const ChromeProfiles::Info& profile : profiles) {
    if (ChromeProfiles::browserOf(profile) != browser) return std::nullopt;
  }
  // Profiles that belong to no known browser all give null and so agree with each other in the
  // loop; this test keeps that from being taken for a shared browser.
  if (browser == nullptr) return std::nullopt;
  return std::string(browser->name);
}

std::string BrowsersPanel::browserName(const OnboardingModel& model) {
  return chromeName(model).value_or("your browser");
}

std::string BrowsersPanel::chromeDetail(bool hasChrome, std::size_t profiles, std::size_t connected) {
  if (!hasChrome) {
    return "Quorvel works with Chromium and Google Chrome. Install Chromium from your distribution (on Debian: "
           "apt install chromium), then add the Quorvel extension to it.";
  }
  const std::string found = base::counted(static_cast<long long>(profiles), "profile") + " found";
  // Has to come before the next test, which a profile count of 0 would pass with any number
  // connected. After it, 2 of 2 reads "2 profiles found · all connected" and 2 of 3 reads "3
  // profiles found · 2 connected".
  if (connected == 0 || profiles == 0) return found + " · needs the Quorvel extension";
  if (connected >= profiles) return found + (profiles == 1 ? " · connected" : " · all connected");
  return found + " · " + std::to_string(connected) + " connected";
}

std::vector<BrowserCard> BrowsersPanel::cards(const OnboardingModel& model) {
  std::vector<BrowserCard> row;
  const std::vector<ChromeProfiles::Info>& profiles = model.chromeProfiles();
  if (model.hasChrome()) {
    const std::vector<ChromeProfiles::Browser>& table = ChromeProfiles::browsers();
    for (std::size_t i = 0; i < table.size(); ++i) {
      std::size_t count = 0;
      std::size_t connected = 0;
      for (const ChromeProfiles::Info& profile : profiles) {
        // Counts the profiles of this table entry alone, so each card gets its own totals.
        // Connected profiles are looked up by folder, not by name.
        if (ChromeProfiles::browserOf(profile) != &table[i]) continue;
        ++count;
        if (model.connected().contains(profile.folder)) ++connected;
      }
      // A browser without listed profiles gets no card of its own.
      if (count == 0) continue;
      row.push_back({.name = std::string(table[i].name),
                     .symbol = "globe",
                     .found = true,
                     .detail = chromeDetail(true, count, connected)});
    }
  }
  // Reached when there is no Chrome-family browser, or when there is one but no profile could be
  // assigned to a table entry; found tells the two apart. It must run before Safari is added, or a
  // Safari card would fill the row and suppress this one.
  if (row.empty()) {
    row.push_back({.name = "Chromium or Google Chrome",
                   .symbol = "globe",
                   .found = model.hasChrome(),
                   .detail = chromeDetail(model.hasChrome(), profiles.size())});
  }
  if (model.hasSafari()) row.push_back(safariCard());
  // The row keeps its margins on the stage however many cards it holds.
  const double room = onboardingStageSize.width - 2 * 30 - 22 * static_cast<double>(row.size() - 1);
  // The 30 and 22 above are the padding and spacing used in body and must change with them. By now
  // the row has at least one card, so neither the subtraction nor the division meets zero cards.
  // Three cards on a stage 900 wide would leave 900 - 60 - 44 = 796, or 265 each after rounding
  // down; a single card stops at widest.
  const double width = std::min(BrowserCard::widest, std::floor(room / static_cast<double>(row.size())));
  for (BrowserCard& card : row) card.width = width;
  return row;
}

BrowserCard BrowsersPanel::safariCard() {
  return {.name = "Safari",
          .symbol = "safari",
          .found = true,
          .detail = "Built in · needs one permission, asked a few steps from now"};
}

View BrowsersPanel::body(ui::Ctx&) const {
  std::vector<View> row;
  for (const BrowserCard& card : cards(*model)) row.push_back(card);
  return ui::HStack(ui::VerticalAlignment::center, 22, std::move(row))
      .padding(30)
      .foreground(Color::white());
}

}  // namespace app
