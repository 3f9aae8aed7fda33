/*
 * Lists the model's Chrome-family profiles as a scrolling column of ProfileRows between a counted
 * header and a footer. The browser's name comes from BrowsersPanel::chromeName, and header and
 * footer each have their own wording for when there is none. The panel changes nothing itself;
 * each row receives the shared model.
 */
#include "Quorvel/Onboarding/ChromePanel.hpp"

#include <algorithm>

#include "Base/Text.hpp"
#include "Quorvel/Onboarding/BrowsersPanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/ProfileRow.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

// The browser's name becomes part of the counted noun, so the plural falls on "profile": 2 and
// "Chromium" give "2 Chromium profiles".
std::string ChromePanel::header(std::size_t profiles, std::string_view browser) {
  return base::counted(static_cast<long long>(profiles), std::string(browser) + " profile");
}

bool ChromePanel::extensionComingSoon(const OnboardingModel& model) {
  // With the store live the profiles do not matter. Otherwise one profile that is neither
  // installed nor connected is enough for true, and an empty list gives false.
  if (model.storeLive()) return false;
  const std::vector<ChromeProfiles::Info>& profiles = model.chromeProfiles();
  return std::any_of(profiles.begin(), profiles.end(), [&](const ChromeProfiles::Info& profile) {
    return !model.installed().contains(profile.folder) && !model.connected().contains(profile.folder);
  });
}

std::string ChromePanel::footer(std::string_view browser) {
  return "Use a profile later? Add the extension to it in " + std::string(browser) +
         " any time: it shows up with its own Spaces.";
}

View ChromePanel::body(ui::Ctx&) const {
  const std::vector<ChromeProfiles::Info>& profiles = model->chromeProfiles();
  // Empty when no single browser can be named. The header then says "3 browser profiles" and the
  // footer "in your browser", so the two fallbacks differ on purpose of grammar.
  const std::optional<std::string> browser = BrowsersPanel::chromeName(*model);
  // Captured by the row builder below, which thus shares ownership of the model and does not
  // depend on this panel object.
  const std::shared_ptr<OnboardingModel> m = model;

  // This local hides the static function of the same name, hence the qualified ChromePanel::header
  // call.
  std::vector<View> header{
      ui::Text(ChromePanel::header(profiles.size(), browser.value_or("browser"))).font(Font::system(13, Font::Weight::semibold)),
      ui::Spacer(),
  };
  if (extensionComingSoon(*model)) {
    header.push_back(ui::HStack(ui::VerticalAlignment::center, 5, {ui::Symbol("hourglass"), ui::Text("Extension coming soon")})
                         .font(Font::system(11.5, Font::Weight::semibold))
                         .foreground(Welcome::sun));
  }

  return ui::VStack(ui::HorizontalAlignment::leading, 0,
                    {
                        ui::HStack(ui::VerticalAlignment::center, 8, std::move(header))
                            .padding({.top = 18, .leading = 22, .bottom = 10, .trailing = 22}),
                        ui::ScrollView(ui::VStack(ui::HorizontalAlignment::center, 8,
                                                  {ui::ForEach(
                                                      profiles, [](const ChromeProfiles::Info& p) { return p.folder; },
                                                      [m](const ChromeProfiles::Info& p) {
                                                        // Rows are identified by the profile's folder, so
                                                        // two profiles with the same display name remain
                                                        // separate rows.
                                                        return ProfileRow{.model = m, .profile = p};
                                                      })})
                                           .padding({.top = 0, .leading = 18, .bottom = 10, .trailing = 18})),
                        ui::Text(footer(browser.value_or("your browser")))
                            .font(Font::system(11.5))
                            .foreground(Color::gray(1, 0.45))
                            .padding({.top = 0, .leading = 22, .bottom = 14, .trailing = 22}),
                    })
      .foreground(Color::white());
}

}  // namespace app
