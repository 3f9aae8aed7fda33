/*
 * Draws a profile's row from the model's sets of folder names: picked, requested, installed and
 * connected. Facts are gathered for the folder, reduced to a single status, and that status
 * decides the text, the spoken label and the trailing view. Clicks go the other way: they replace
 * a set in the model, and the buttons also call the application's addExtension. The row stores no
 * progress itself, so it shows a change once it is built again from the model.
 */
#include "Quorvel/Onboarding/ProfileRow.hpp"

#include "Quorvel/Onboarding/Avatar.hpp"
#include "Quorvel/Onboarding/BrowsersPanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::View;

// Keeps no state: a click reports the opposite of the value it was built with, and the mark
// changes once the owner builds the box again with the new value.
View TickBox::body(ui::Ctx&) const {
  const bool value = on;
  const bool off = disabled;
  auto change = changed;
  View box = on ? ui::ZStack({
                      ui::RoundedRectangle(4).fill(Welcome::denim),
                      ui::Symbol("checkmark").font(Font::system(10, Font::Weight::bold)).foreground(Color::white()),
                  })
                : View(ui::RoundedRectangle(4).strokeBorder(Color::gray(1, 0.35), {.lineWidth = 1.2}));
  // The unticked box is only an outline, so the content shape makes its empty middle take the
  // click too.
  return box.frame(side, side)
      .opacity(disabled ? 0.4 : 1)
      .contentShape(ui::Shape::roundedRectangle(4))
      .onTap([value, off, change] {
        // A disabled box still has its tap handler; this test is what makes the click do nothing.
        if (!off && change) change(!value);
      })
      .accessibilityTraits(value ? ui::AccessibilityTraits::button | ui::AccessibilityTraits::selected
                                 : ui::AccessibilityTraits::button)
      .accessibilityLabel(label);
}

namespace {

// The small spinner while the row waits on the browser.
View busy() { return ui::ProgressSpinner(); }

}  // namespace

// The folder name is the key in each set. Whether the browser runs and whether the store is live
// are facts of the whole model, the same for each row.
ProfileRow::Facts ProfileRow::factsOf(const OnboardingModel& model, const std::string& folder) {
  return {.connected = model.connected().contains(folder),
          .installed = model.installed().contains(folder),
          .browserRunning = model.chromeRunning(),
          .storeLive = model.storeLive(),
          .requested = model.requested().contains(folder)};
}

// The order decides, since several facts can hold at once. With installed and requested both true
// and the browser closed, the result is openBrowser, not waiting. Moving the requested test up
// would leave a row waiting after its extension had arrived.
ProfileRow::Status ProfileRow::statusOf(const Facts& facts) {
  if (facts.connected) return Status::connected;
  if (facts.installed && !facts.browserRunning) return Status::openBrowser;
  if (facts.installed) return Status::connecting;
  // A request counts only while the store is live; without it the same profile falls through to
  // comingSoon.
  if (facts.storeLive && facts.requested) return Status::waiting;
  if (facts.storeLive) return Status::addExtension;
  return Status::comingSoon;
}

std::string ProfileRow::statusText(Status status, std::string_view browser) {
  switch (status) {
    case Status::connected: return "Connected";
    case Status::openBrowser: return "Open " + std::string(browser) + " to connect";
    case Status::connecting: return "Extension added · connecting…";
    case Status::waiting: return "Waiting…";
    case Status::addExtension: return "Add extension";
    case Status::comingSoon: return "Coming soon";
  }
  // The switch names each status and has no default, so a compiler can warn when a new one is
  // added; this return only serves a value outside the enum.
  return {};
}

// Names the profile, as several rows may show the same visible text. The button's label reads as
// an action, and comingSoon reuses the visible text without a name.
std::string ProfileRow::statusAccessibility(Status status, std::string_view name, std::string_view browser) {
  const std::string who(name);
  switch (status) {
    case Status::connected: return who + ": extension connected";
    case Status::openBrowser: return who + ": extension added; open " + std::string(browser) + " to connect";
    case Status::connecting: return who + ": extension added, connecting";
    case Status::waiting: return who + ": waiting for the extension";
    case Status::addExtension: return "Add the extension to " + who;
    case Status::comingSoon: return statusText(status, browser);
  }
  return {};
}

// The model takes a whole set, so the present one is copied, changed and handed back. Picking a
// folder twice, or unpicking one that is absent, gives the same set again.
void ProfileRow::setPicked(OnboardingModel& model, const std::string& folder, bool picked) {
  std::set<std::string> folders = model.picked();
  if (picked) {
    folders.insert(folder);
  } else {
    folders.erase(folder);
  }
  model.setPicked(std::move(folders));
}

// The model is brought up to date before the application is called, so whatever addExtension does
// already finds the folder requested and picked. Folders are added to the sets, so requests for
// other profiles stay.
void ProfileRow::requestExtension(OnboardingModel& model, const WelcomeActions& actions, const std::string& folder) {
  std::set<std::string> requested = model.requested();
  requested.insert(folder);
  model.setRequested(std::move(requested));
  setPicked(model, folder, true);
  actions.addExtension(folder);
}

View ProfileRow::status(const WelcomeActions& actions, std::string_view browser) const {
  const Status now = statusOf(factsOf(*model, profile.folder));
  const std::string text = statusText(now, browser);
  const std::string spoken = statusAccessibility(now, profile.name, browser);
  // The closures take copies of the model pointer and the folder, not of this row, which may be
  // gone by the time of a click. The shared pointer keeps the model alive as long as a button
  // holds it.
  const std::shared_ptr<OnboardingModel> m = model;
  const std::string folder = profile.folder;
  switch (now) {
    case Status::connected:
      return ui::HStack(ui::VerticalAlignment::center, 5, {ui::Symbol("checkmark.circle.fill"), ui::Text(text)})
          .font(Font::system(12, Font::Weight::semibold))
          .foreground(Welcome::good)
          .accessibilityLabel(spoken);
    case Status::openBrowser:
      return ui::Text(text)
          .font(Font::system(12))
          .foreground(Color::gray(1, 0.65))
          .accessibilityLabel(spoken);
    case Status::connecting:
      return ui::HStack(ui::VerticalAlignment::center, 8, {busy(), ui::Text(text)})
          .font(Font::system(12))
          .foreground(Color::gray(1, 0.65))
          .accessibilityLabel(spoken);
    case Status::waiting:
      // "Open again" repeats only the call to the application. It does not go through
      // requestExtension, so a profile the user has unpicked meanwhile stays unpicked.
      return ui::HStack(ui::VerticalAlignment::center, 8,
                        {
                            busy(),
                            ui::Text(text).font(Font::system(12)).foreground(Color::gray(1, 0.6)),
                            SmallButton("Open again", Color::white(),
                                        [actions, folder] { actions.addExtension(folder); }),
                        })
          .accessibilityLabel(spoken);
    case Status::addExtension:
      return SmallButton(text, Welcome::sun, [m, actions, folder] { requestExtension(*m, actions, folder); })
          .accessibilityLabel(spoken);
    case Status::comingSoon:
      return ui::Text(text)
          .font(Font::system(11.5, Font::Weight::medium))
          .foreground(Color::gray(1, 0.5))
          .padding(ui::Edges::horizontal, 10)
          .frame({.height = 24})
          .background(ui::Capsule().fill(Color::gray(1, 0.06)))
          .accessibilityLabel(spoken);
  }
  return {};
}

View ProfileRow::body(ui::Ctx& ctx) const {
  const bool picked = model->picked().contains(profile.folder);
  const std::shared_ptr<OnboardingModel> m = model;
  const std::string folder = profile.folder;
  // The row's own browser: with Chromium's and Google Chrome's profiles
  // listed together, each row says which one to open.
  const ChromeProfiles::Browser* own = ChromeProfiles::browserOf(profile);
  // A profile that belongs to no known browser falls back to the name BrowsersPanel gives for the
  // model.
  const std::string browser = own ? std::string(own->name) : BrowsersPanel::browserName(*model);
  return ui::HStack(ui::VerticalAlignment::center, 12,
                    {
                        TickBox{.label = "Use " + profile.name,
                                .on = picked,
                                .changed = [m, folder](bool on) { setPicked(*m, folder, on); }},
                        Avatar{.name = profile.name, .color = profile.color},
                        ui::VStack(ui::HorizontalAlignment::leading, 2,
                                   {
                                       ui::Text(profile.name).font(Font::system(13.5, Font::Weight::semibold)),
                                       ui::Text(profile.folder).font(Font::system(11)).foreground(Color::gray(1, 0.45)),
                                   })
                            .lineLimit(1),
                        ui::Spacer(),
                        status(ctx.environment<WelcomeActionsKey>(), browser),
                    })
      .padding(ui::Edges::horizontal, 12)
      .frame({.maxWidth = ui::infinity, .minHeight = height, .maxHeight = height})
      .background(ui::RoundedRectangle(12).fill(Color::gray(1, picked ? 0.07 : 0.03)))
      .overlay(ui::RoundedRectangle(12).strokeBorder(Welcome::line, {.lineWidth = 1}))
      .opacity(picked ? 1 : 0.6);
}

}  // namespace app
