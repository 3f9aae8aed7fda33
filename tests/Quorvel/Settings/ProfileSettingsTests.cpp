/*
 * Checks the profile settings page: its texts, the choice of profile, renaming, the tie to a
 * Chrome folder, the connection line and the menus that store preferences. The tests start from
 * the same fixture of three profiles and three spaces, then either call ProfileSettings' static
 * functions directly or show the page and click through it. Results are read from the sidebar
 * state, from the services' shared record, or from a Defaults store in a temporary folder. That
 * record can be changed between calls, as its lambdas look at it each time they run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Quorvel/Settings/ProfileSettings.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/TempFolder.hpp"

using app::ProfileSettings;
using settingstest::Fixture;
using sidebar::Profile;
using viewsupport::space;
using viewsupport::stateWith;

namespace {

// The three differ on purpose: the first has an extension and a Chrome folder, the second is a
// Chrome profile with neither, and the third belongs to Safari. Tests index into this order, so
// profiles()[0] is "Default" and profiles()[1] is "Profile 1".
std::vector<Profile> profiles() {
  return {
      {.key = "Default", .name = "Personal", .browser = "chrome", .extensionID = "ext-personal", .chromeFolder = "Default"},
      {.key = "Profile 1", .name = "Work", .browser = "chrome"},
      {.key = "Safari", .name = "Safari", .browser = "safari"},
  };
}

// Home names no profile and counts for "Default", while Office and Travel name "Profile 1", giving
// counts of 1, 2 and 0. The last argument pairs Chrome's folders with the names Chrome shows for
// them.
Fixture fixture() {
  return Fixture(stateWith({space("H", "Home"), space("W1", "Office", "Profile 1"), space("W2", "Travel", "Profile 1")},
                           profiles()),
                 {{"Default", "Person 1"}, {"Profile 1", "Work"}});
}

// Looks up a top-level entry by its title. The reference points into `menu`, so use it while that
// menu is alive; the callers run the action within the same expression.
const ui::MenuItem& item(const ui::Menu& menu, std::string_view title) {
  const ui::MenuItem* found = menu.find({title});
  QV_CHECK(found != nullptr);
  return *found;
}

}  // namespace

TEST(ProfileSettings, EachProfileShowsItsSpaceCountAndWhoseProfileItIs) {
  Fixture f = fixture();
  struct Case {
    std::string key;
    std::vector<std::string> installed;
    std::string summary;
  };
  // A copy of the list, so the iterators found in the loop stay valid while summary() reads the
  // state.
  const std::vector<Profile> listed = f.state->profiles();
  ASSERT_EQ(listed.size(), 3u);
  // "Default" is linked to Google Chrome's folder; "Profile 1" to none, so
  // it is the one browser installed's, or plainly a browser's.
  const std::vector<Case> cases{{"Default", {"Chromium"}, "1 Space \u00b7 Google Chrome"},
                                {"Profile 1", {"Chromium"}, "2 Spaces \u00b7 Chromium"},
                                {"Profile 1", {"Google Chrome"}, "2 Spaces \u00b7 Google Chrome"},
                                {"Profile 1", {"Google Chrome", "Chromium"}, "2 Spaces \u00b7 Browser"},
                                {"Profile 1", {}, "2 Spaces \u00b7 Browser"},
                                {"Safari", {"Chromium"}, "0 Spaces \u00b7 Safari"}};
  for (const Case& c : cases) {
    const auto profile = std::ranges::find(listed, c.key, &Profile::key);
    // Stops before the iterator is dereferenced if a case names a key the fixture lacks.
    ASSERT_NE(profile, listed.end()) << c.key;
    EXPECT_EQ(ProfileSettings::summary(*f.state, *profile, c.installed), c.summary) << c.key;
  }
  for (const auto& [installed, text] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"Chromium"}, "To add a profile: open it in Chromium and add the Quorvel extension there."},
           {{"Google Chrome", "Chromium"}, "To add a profile: open it in your browser and add the Quorvel extension"},
           {{}, "Install Chromium (on Debian: apt install chromium)"}}) {
    // A search for a part, as the expected texts are only the part that differs with the browsers
    // installed.
    EXPECT_NE(ProfileSettings::addingText(installed).find(text), std::string::npos) << text;
  }
}

TEST(ProfileSettings, WithNoProfilePickedTheFirstIsShownAndAGoneOneFallsBackToIt) {
  Fixture f = fixture();
  EXPECT_EQ(ProfileSettings::current(*f.model)->key, "Default");
  ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
  host.click(host.frameOfLabel("profile: Profile 1").center());
  EXPECT_EQ(f.model->selectedProfile(), "Profile 1");
  EXPECT_NE(host.findText("Browser profile"), nullptr);

  // No profile has this key, so current() must fall back to the first one instead of returning
  // nothing.
  f.model->setSelectedProfile("chrome-gone");
  EXPECT_EQ(ProfileSettings::current(*f.model)->key, "Default");
}

TEST(ProfileSettings, TypingRenamesAtEachKeystrokeAndAClearedFieldKeepsTheName) {
  Fixture f = fixture();
  ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
  host.click(host.frameOfLabel("Name").center());
  // Control+A selects the old name, so the typing replaces "Personal" instead of adding to it.
  host.key(ui::Key::a, ui::Modifiers::control());
  host.type("Home");
  EXPECT_EQ(f.state->profiles()[0].name, "Home");
  host.key(ui::Key::backspace);
  EXPECT_EQ(f.state->profiles()[0].name, "Hom");
  host.key(ui::Key::a, ui::Modifiers::control());
  // Empties the field. The state keeps "Hom", the last name that wasn't empty.
  host.key(ui::Key::backspace);
  EXPECT_EQ(f.state->profiles()[0].name, "Hom") << "an empty name is no name";
  EXPECT_NE(host.findAll([](const ui::Node& n) { return n.accessibilityLabel() == "Name"; }).size(), 0u);
  // The field is still empty although the name is "Hom", so the result is "Casa" and not "Hom
  // Casa". The spaces around it are dropped.
  host.type(" Casa ");
  EXPECT_EQ(f.state->profiles()[0].name, "Casa");
}

TEST(ProfileSettings, NotChosenUntiesWithoutStartingChromeAndAFolderTiesAndLinks) {
  Fixture f = fixture();
  // An empty folder stands for "Not chosen": the tie is cleared and the link service is not
  // called.
  ProfileSettings::chooseChromeFolder(*f.model, "Default", "");
  EXPECT_EQ(f.state->profiles()[0].chromeFolder, std::nullopt);
  EXPECT_TRUE(f.recorded->links.empty());

  // Through the menu, as the user chooses.
  app::settings::PopUpMenu menu{.entries = ProfileSettings::chromeEntries(*f.model),
                                .choose = [&](const std::string& folder) {
                                  ProfileSettings::chooseChromeFolder(*f.model, "Profile 1", folder);
                                }};
  EXPECT_EQ(menu.entries.front().title, "Not chosen");
  // "Work" is the title Chrome's profile has in the fixture, and its folder is "Profile 1". The
  // action hands that folder, not the title, to `choose`.
  item(menu.menu(), "Work").action();
  EXPECT_EQ(f.state->profiles()[1].chromeFolder, "Profile 1");
  // The pair is profile key, then folder; the two happen to be the same text here.
  EXPECT_EQ(f.recorded->links, (std::vector<std::pair<std::string, std::string>>{{"Profile 1", "Profile 1"}}));
}

TEST(ProfileSettings, TheConnectionLineFollowsTheExtension) {
  Fixture f = fixture();
  struct Case {
    // Without an extension ID the line says waiting, even though some other extension is
    // connected. With one, what counts is whether that very ID is in the connected set.
    std::optional<std::string> extension;
    std::set<std::string> connected;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, {"ext-personal"}, "Waiting for this profile to connect"},
           {"ext-personal", {"ext-personal", "other"}, "\u25cf Connected"},
           {"ext-personal", {}, "Not connected right now"},
       }) {
    f.recorded->connected = c.connected;
    // Made by hand and never put into the state: status() works from the profile it is given.
    Profile profile{.key = "Default", .name = "Personal", .browser = "chrome", .extensionID = c.extension};
    EXPECT_EQ(ProfileSettings::status(*f.model, profile), c.line);
  }
  // Shown in the details, worked out at the redraw.
  f.recorded->connected = {"ext-personal"};
  ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
  EXPECT_NE(host.findText("\u25cf Connected"), nullptr);
}

TEST(ProfileSettings, ASavedSafariProfileSaysItsSpacesCanMoveInsteadOfTheChromeMenu) {
  Fixture f = fixture();
  // Selected before the page is shown, so the first layout is already Safari's.
  f.model->setSelectedProfile("Safari");
  ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
  EXPECT_EQ(host.findLabel("Browser profile"), nullptr);
  EXPECT_EQ(host.findLabel("connection"), nullptr);
  EXPECT_NE(host.findText("Safari isn't available on this computer. Move this profile's Spaces to a Chromium "
                          "profile from each Space's menu (Set Profile)."),
            nullptr);
}

TEST(ProfileSettings, TheChromeProfileMenuIsWideEnoughForLongNames) {
  Fixture f = fixture();
  f.model->setSelectedProfile("Default");
  ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
  const ui::Node* menu = host.findLabel("Browser profile");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->frame().width(), 320);
}

TEST(ProfileSettings, TheMenusStoreTheirChoicesInThePreferencesAtOnce) {
  testsupport::TempFolder config;
  // The order of declaration matters: the model keeps a plain pointer to `defaults`, which in turn
  // uses the folder, and destruction runs the other way round, fixture first.
  base::Defaults defaults("dev.drennick.quorvel", config.path());
  Fixture f = fixture();
  f.model->services().defaults = &defaults;
  struct Case {
    std::string title;
    std::int64_t hours;
  };
  // The menu speaks in days but stores hours: 7 days is 7 * 24 = 168 and 30 days is 30 * 24 = 720.
  // "Never" is stored as 0.
  for (const Case& c : std::vector<Case>{{"7 days", 168}, {"30 days", 720}, {"12 hours", 12}, {"Never", 0}}) {
    // A fresh host for each round, so the menu opened in it is popup 0.
    ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
    host.click(host.frameOfLabel("Archive tabs after").center());
    ASSERT_EQ(host.popups().size(), 1u);
    // The menu is a host of its own, so its frames are looked up and clicked there, not in the
    // page's host.
    ui::TestHost& menu = host.popup(0);
    menu.click(menu.frameOfText(c.title).center());
    EXPECT_EQ(defaults.intValue("archiveAfterHours"), c.hours) << c.title;
  }
  app::settings::PopUpMenu engines{.entries = ProfileSettings::engineEntries(),
                                   .choose = [&](const std::string& name) { f.model->setPreference("searchEngine", name); }};
  item(engines.menu(), "DuckDuckGo").action();
  EXPECT_EQ(defaults.stringValue("searchEngine"), "DuckDuckGo");
}

TEST(ProfileSettings, AStoredValueOutsideTheMenusShowsNoEntryAndIsNotRewritten) {
  testsupport::TempFolder config;
  base::Defaults defaults("dev.drennick.quorvel", config.path());
  // 48 hours lies between the entries for 24 hours and 7 days, so no title matches it.
  defaults.set("archiveAfterHours", 48);
  defaults.set("searchEngine", "AltaVista");
  Fixture f = fixture();
  f.model->services().defaults = &defaults;
  ui::TestHost& host = f.show(ProfileSettings{f.model.get()});
  for (const char* title : {"Never", "12 hours", "24 hours", "7 days", "30 days", "Google"}) {
    EXPECT_EQ(host.findText(title), nullptr) << title;
  }
  // Showing the page must not write: a value the menu can't display is still there afterwards.
  EXPECT_EQ(defaults.intValue("archiveAfterHours"), 48);
  EXPECT_EQ(defaults.stringValue("searchEngine"), "AltaVista");
}
