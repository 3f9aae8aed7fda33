/*
 * Drives the general settings page in a test host and checks what it shows and what its controls
 * ask for. The page tests build a Fixture over a state with one space, show the page, click by
 * accessibility label and read the calls the recording controller noted. The login tests put a
 * real platform::LoginItem behind the model's two login services, so a click on the switch ends in
 * a desktop entry on disk. Their failure cases make the autostart folder unusable and expect the
 * model to report what is on disk, not what was asked for.
 */
#include <gtest/gtest.h>

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Settings/GeneralSettings.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/Settings/ShortcutSettings.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/TempFolder.hpp"

using app::GeneralSettings;
using settingstest::Fixture;
using viewsupport::space;
using viewsupport::stateWith;

namespace {

// Rows carry the label "row: " plus their title, which keeps them apart from the control inside,
// whose label is the bare title.
const ui::Node* rowOf(ui::TestHost& host, const std::string& label) { return host.findLabel("row: " + label); }

}  // namespace

TEST(GeneralSettings, ShowsThreeRowsAndNoUpdateRowWithoutAnUpdater) {
  Fixture f(stateWith({space("H", "Home")}));
  ui::TestHost& host = f.show(GeneralSettings{f.model.get()});
  for (const char* label : {"Open the sidebar when I log in", "Welcome & Tour", "Pause Quorvel"}) {
    EXPECT_NE(rowOf(host, label), nullptr) << label;
  }
  EXPECT_EQ(host.findText("Check for updates automatically"), nullptr);
  // Counting by prefix also catches a row that the loop above doesn't know of.
  EXPECT_EQ(host.findAll([](const ui::Node& n) { return n.accessibilityLabel().starts_with("row: "); }).size(), 3u);
  EXPECT_NE(host.findText("Manage your default search engine and Auto-Archive in Profile settings."), nullptr);
  // The rows stand in their order, the closing text last.
  EXPECT_LT(host.frameOfLabel("row: Open the sidebar when I log in").y(), host.frameOfLabel("row: Welcome & Tour").y());
  EXPECT_LT(host.frameOfLabel("row: Welcome & Tour").y(), host.frameOfLabel("row: Pause Quorvel").y());
  (void)host.writePng(viewsupport::pngPath("settings-general.png"), ui::Color::gray(0.95));
}

TEST(GeneralSettings, ThePauseSwitchAsksTheApplicationAndNeverWritesThePreference) {
  Fixture f(stateWith({space("H", "Home")}));
  ui::TestHost& host = f.show(GeneralSettings{f.model.get()});
  host.click(host.frameOfLabel("Pause Quorvel").center());
  // Comparing the whole list proves one call and no other, so a switch that fired twice would fail
  // here.
  EXPECT_EQ(f.controller->calls, std::vector<std::string>{"setPaused pause"});
  EXPECT_FALSE(f.model->boolPreference("paused").has_value());
}

TEST(GeneralSettings, ThePauseNoteNamesThePauseKeyWithTheKeyNamesOfTheShortcutsPage) {
  Fixture f(stateWith({space("H", "Home")}));
  ui::TestHost& host = f.show(GeneralSettings{f.model.get()});
  // Stays empty when the list has no such action, and the assertion below then stops the test
  // before the text is compared.
  std::string pauseKeys;
  for (const app::ShortcutSettings::Entry& entry : app::ShortcutSettings::list()) {
    if (entry.action == "Pause/Resume Quorvel") pauseKeys = entry.keys;
  }
  ASSERT_EQ(pauseKeys, "Ctrl+Alt+Super+S");
  EXPECT_NE(host.findText("Puts your tabs back in a normal Chromium window, with the tab bar. " + pauseKeys +
                          " pauses and resumes from anywhere."),
            nullptr);
  // No text of the page names a key by the symbols of another keyboard.
  const auto symbols = host.findAll([](const ui::Node& n) {
    const std::string_view text = n.text();
    return text.find("\u2303") != text.npos || text.find("\u2325") != text.npos || text.find("\u2318") != text.npos;
  });
  for (const ui::Node* node : symbols) ADD_FAILURE() << node->text();
}

TEST(GeneralSettings, WelcomeAndTourShowsTheWelcomeForTheWindowsState) {
  Fixture f(stateWith({space("H", "Home")}));
  ui::TestHost& host = f.show(GeneralSettings{f.model.get()});
  host.click(host.frameOfLabel("Show").center());
  // The call carries "Home", the name of the one space in the state the page was given.
  EXPECT_EQ(f.controller->calls, std::vector<std::string>{"showWelcome Home"});
}

// The login switch over the real autostart entry in a folder of the test's.
struct LoginFixture {
  testsupport::TempFolder root;
  std::shared_ptr<platform::LoginItem> item;
  // Counts the calls to setLoginEnabled, failed ones included, because it goes up before the item
  // is asked.
  int changes = 0;
  Fixture f{stateWith({space("H", "Home")})};

  explicit LoginFixture(const std::filesystem::path& folder) {
    item = std::make_shared<platform::LoginItem>(folder, "/opt/quorvel/bin/Quorvel");
    app::SettingsServices& services = f.model->services();
    // Both lambdas hold `this`, so a LoginFixture must stay where it was built; a copy or a move
    // would leave them pointing at the old one.
    services.loginEnabled = [this] { return item->enabled(); };
    services.setLoginEnabled = [this](bool on) {
      ++changes;
      return item->setEnabled(on);
    };
  }
};

TEST(GeneralSettingsLogin, TheSwitchWritesTheAutostartEntryReadsItBackAndRemovesIt) {
  testsupport::TempFolder root;
  LoginFixture login(root / "autostart");
  ui::TestHost& host = login.f.show(GeneralSettings{login.f.model.get()});
  // Nothing has been written yet, so the item finds no entry and the switch starts off.
  EXPECT_FALSE(login.f.model->atLogin());

  host.click(host.frameOfLabel("Open the sidebar when I log in").center());
  const std::filesystem::path entry = root / "autostart" / "dev.drennick.quorvel.desktop";
  ASSERT_TRUE(std::filesystem::exists(entry));
  EXPECT_EQ(platform::LoginItem::executableOf(testsupport::contentOf(entry)), "/opt/quorvel/bin/Quorvel");
  EXPECT_TRUE(login.item->enabled());
  EXPECT_TRUE(login.f.model->atLogin());

  // A new page (the next run) reads the entry back.
  Fixture next(stateWith({space("H", "Home")}));
  // The service is replaced after the model was built, so this passes because atLogin() asks the
  // service when called. `login` is declared earlier and so outlives the lambda that refers to it.
  next.model->services().loginEnabled = [&] { return login.item->enabled(); };
  EXPECT_TRUE(next.model->atLogin());

  // This is still the first page, whose switch is now on, so the same click turns it off and the
  // entry is deleted.
  host.click(host.frameOfLabel("Open the sidebar when I log in").center());
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(login.f.model->atLogin());
}

TEST(GeneralSettingsLogin, AFailedChangeShowsTheRealStateWithoutASecondAttempt) {
  testsupport::TempFolder root;
  // The autostart folder cannot be written: here a read-only file system,
  // else a folder without write permission.
  settingstest::RefusingFolder refusing(settingstest::RefusingFolder::Kind::readOnly, root / "autostart", {});
  if (!refusing.ready()) GTEST_SKIP() << "no folder that refuses writes on this machine";
  LoginFixture login(root / "autostart");
  ui::TestHost& host = login.f.show(GeneralSettings{login.f.model.get()});

  host.click(host.frameOfLabel("Open the sidebar when I log in").center());
  // One click makes one attempt: showing the switch as off again must not call the setter a second
  // time.
  EXPECT_EQ(login.changes, 1);
  EXPECT_FALSE(login.f.model->atLogin()) << "the switch shows the entry that is not there";
  EXPECT_FALSE(std::filesystem::exists(root / "autostart" / "dev.drennick.quorvel.desktop"));
}

TEST(GeneralSettingsLogin, AFolderInTheWayOfTheEntryIsAFailureToo) {
  testsupport::TempFolder root;
  // A file where the autostart folder should be: nothing can be written.
  std::ofstream(root / "autostart") << "not a folder";
  // The stream above was a temporary, closed at the end of its statement, so the plain file is in
  // place before the item gets its path.
  LoginFixture login(root / "autostart");
  // Goes straight to the model, without a page, since the fallback to the real state is the
  // model's own work.
  login.f.model->setAtLogin(true);
  EXPECT_EQ(login.changes, 1);
  EXPECT_FALSE(login.f.model->atLogin());
}
