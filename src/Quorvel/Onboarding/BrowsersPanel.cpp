#include "Quorvel/Onboarding/BrowsersPanel.hpp"

#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

const char* BrowserCard::markSymbol(bool found) { return found ? "checkmark.circle.fill" : "minus.circle"; }

const char* BrowserCard::markText(bool found) { return found ? "Found" : "Not installed"; }

std::string BrowserCard::accessibilityText() const {
  return name + ", " + markText(found) + ", " + detail;
}

View BrowserCard::body(ui::Ctx&) const {
  const ui::Paint symbolPaint =
      found ? ui::Paint(ui::LinearGradient::evenly({Welcome::sun, Welcome::denim}, ui::UnitPoint::topLeading(),
                                                   ui::UnitPoint::bottomTrailing()))
            : ui::Paint(Color::gray(1, 0.3));
  const Color markColor = found ? Welcome::good : Color::gray(1, 0.5);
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
                            .frame({.width = 240}),
                    })
      .frame(width, height)
      .background(ui::RoundedRectangle(18).fill(Color::gray(1, 0.05)))
      .overlay(ui::RoundedRectangle(18).strokeBorder(Welcome::line, {.lineWidth = 1}))
      .accessibilityLabel(accessibilityText());
}

std::string BrowsersPanel::chromeName(const std::vector<ChromeProfiles::Info>& profiles) {
  if (profiles.empty()) return "Chrome";
  const std::string& browser = profiles.front().browser;
  for (const ChromeProfiles::Info& profile : profiles) {
    if (profile.browser != browser) return "Chrome";
  }
  const ChromeProfiles::Browser* found = ChromeProfiles::browserWithId(browser);
  // Google Chrome itself keeps the short name the rest of the pages use.
  if (found == nullptr || found == &ChromeProfiles::browsers().front()) return "Chrome";
  return std::string(found->name);
}

std::string BrowsersPanel::chromeDetail(bool hasChrome, std::size_t profiles) {
  if (!hasChrome) return "Not on this Mac. Install it any time; Quorvel will offer it then.";
  return std::to_string(profiles) + " profile" + (profiles == 1 ? "" : "s") + " found · needs the Quorvel extension";
}

BrowserCard BrowsersPanel::chromeCard(const OnboardingModel& model) {
  const std::vector<ChromeProfiles::Info>& profiles = model.chromeProfiles();
  return {.name = chromeName(profiles),
          .symbol = "globe",
          .found = model.hasChrome(),
          .detail = chromeDetail(model.hasChrome(), profiles.size())};
}

BrowserCard BrowsersPanel::safariCard() {
  return {.name = "Safari",
          .symbol = "safari",
          .found = true,
          .detail = "Built in · needs one permission, asked a few steps from now"};
}

View BrowsersPanel::body(ui::Ctx&) const {
  return ui::HStack(ui::VerticalAlignment::center, 22, {chromeCard(*model), safariCard()})
      .padding(30)
      .foreground(Color::white());
}

}  // namespace app
