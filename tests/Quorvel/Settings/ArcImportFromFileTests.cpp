// Arc's sidebar file copied from another computer, imported from the
// settings window through the file chooser, as the running application does
// it on a machine with only Chromium.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Base/Text.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Settings/AdvancedSettings.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "SidebarCore/ArcImport.hpp"

namespace {

namespace fs = std::filesystem;
using app::AppDelegate;
using testsupport::AppHarness;
using testsupport::settingsWindowOf;

// Serves as the profile's key and its Chrome folder alike, and is the value each imported space
// must carry as its profile.
constexpr const char* chromium = "chromium/Default";

class ArcImportFromFileTest : public ::testing::Test {
 protected:
  // A sidebar linked to Chromium's only profile, and Arc's files copied into
  // a folder of the user's choosing under another name.
  AppDelegate& launch() {
    sidebar::SavedState saved = testsupport::stateWithSpaces({{"Home", chromium}});
    saved.layout.profiles = std::vector<sidebar::Profile>{
        {.key = chromium, .name = "Person 1", .browser = "chrome", .chromeFolder = chromium}};
    // The saved state and the defaults are written before harness.launch(), so that the
    // application finds them when it starts.
    harness.writeSaved(saved);
    harness.defaults().set("whatsNew.seen", true);
    fs::create_directories(copied);
    const fs::path fixture = fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full";
    // The sidebar file gets a new name while the routing file keeps its own: the import must
    // accept the one under any name and still find the other beside it.
    fs::copy_file(fixture / "StorableSidebar.json", copied / "sidebar from my laptop.json");
    fs::copy_file(fixture / "StorableLinkRouting.json", copied / "StorableLinkRouting.json");
    AppDelegate& app = harness.launch();
    // Takes the place of the real chooser. It records what was asked and answers at once, without
    // waiting for the loop.
    app.chooseOpenFile = [this](const std::string& title, const std::string& prompt,
                                app::SettingsServices::OpenDone done) {
      asked.emplace_back(title, prompt);
      done(answer);
    };
    return app;
  }

  // Clicks the button showing `title` in the settings window.
  void click(const std::string& title) {
    app::WindowHost* host = settingsWindowOf(*harness.app)->host();
    // Lets work queued by earlier steps finish before the button is looked up in the layout.
    harness.loop.runPending();
    const ui::Node* button = settingstest::findText(host->host().layout(), title);
    // ASSERT_NE needs a function that returns void, and on failure it leaves click() only; the
    // calling test goes on.
    ASSERT_NE(button, nullptr) << title;
    for (auto kind : {platform::PointerEvent::Kind::down, platform::PointerEvent::Kind::up}) {
      harness.system.send(host->window(), platform::PointerEvent{.kind = kind,
                                                                 .location = button->frame().center(),
                                                                 .button = platform::MouseButton::left});
    }
    harness.loop.runPending();
  }

  // An absent note and an empty one both come back as "", so a test expecting "" accepts either.
  std::string note() {
    return settingsWindowOf(*harness.app)->model().imported().value_or("");
  }

  // Must stay ahead of `copied`, whose initial value is built from harness.root.
  AppHarness harness;
  fs::path copied = harness.root / "Copied from Arc";
  // Starts as a successful choice without a path, which is how a cancelled chooser answers; an
  // error would be a different outcome.
  app::SettingsServices::OpenChoice answer = std::optional<fs::path>();
  std::vector<std::pair<std::string, std::string>> asked;
};

TEST_F(ArcImportFromFileTest, AChosenSidebarFileImportsItsSpacesIntoTheChromiumProfile) {
  AppDelegate& app = launch();
  // The file is also read directly, so the expectations below follow the fixture's contents and
  // hold no fixed counts. The checks for emptiness keep the loop over the spaces from passing
  // without testing anything.
  const base::Result<sidebar::ArcLayout> arc = sidebar::ArcImport::loadFile(copied / "sidebar from my laptop.json");
  ASSERT_TRUE(arc.ok());
  ASSERT_FALSE(arc->spaces.empty());
  ASSERT_FALSE(arc->rules.empty()) << "the routing file beside it is read too";

  answer = std::optional<fs::path>(copied / "sidebar from my laptop.json");
  app.showSettings(app::SettingsTab::advanced);
  click("Choose File\u2026");

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "Import from Arc");
  const sidebar::SidebarState& state = *app.windows().front()->state;
  for (const sidebar::Space& space : arc->spaces) {
    // Spaces are matched by id, so the import has to keep the ids from Arc's file.
    auto found = std::ranges::find(state.layout().spaces, space.id, &sidebar::Space::id);
    ASSERT_NE(found, state.layout().spaces.end()) << space.title;
    EXPECT_EQ(found->profile, chromium) << space.title;
  }
  // The note counts spaces only; rules that came in with them aren't mentioned.
  EXPECT_EQ(note(), "Added " + base::counted(static_cast<long long>(arc->spaces.size()), "Space") + ".");
  for (const sidebar::Profile& profile : state.profiles()) EXPECT_NE(profile.browser, "safari") << profile.key;
  EXPECT_EQ(state.layout().rules.size(), arc->rules.size());
}

// Uses TEST under a suite name of its own, since GoogleTest doesn't allow TEST and TEST_F in one
// suite.
TEST(ArcImportFromFile, WhatIsChosenDecidesWhatIsReadAndBadChoicesGetAClearNote) {
  struct Case {
    const char* what;
    // A function rather than a path, because each case gets a new folder and some put a file there
    // first. An empty note stands for an import that succeeds.
    std::function<app::SettingsServices::OpenChoice(const fs::path& copied)> chosen;
    std::string note;
  };
  const std::vector<Case> cases{
      {"the folder holding the file",
       [](const fs::path& folder) {
         // A chosen folder is searched for this exact name, so the renamed copy alone wouldn't do.
         fs::copy_file(folder / "sidebar from my laptop.json", folder / "StorableSidebar.json");
         return std::optional<fs::path>(folder);
       },
       ""},
      {"a folder without it", [](const fs::path& folder) { return std::optional<fs::path>(folder.parent_path()); },
       "That folder holds no StorableSidebar.json, so nothing was imported."},
      {"a file that is not JSON",
       [](const fs::path& folder) {
         // The temporary stream closes at the end of the statement, so the text is on disk before
         // the path is handed on.
         std::ofstream(folder / "notes.txt") << "not json";
         return std::optional<fs::path>(folder / "notes.txt");
       },
       "notes.txt isn't an Arc sidebar file that can be read, so nothing was imported."},
      {"a place that is no local file",
       [](const fs::path&) -> app::SettingsServices::OpenChoice {
         // The error's text is expected to reach the note unchanged, after "Couldn't import: ".
         return base::Error{"the chosen place is not a file on this computer"};
       },
       "Couldn't import: the chosen place is not a file on this computer"},
  };
  // Each case on a fresh application: an import that ran changes the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness one;
    one.writeSaved(testsupport::stateWithSpaces({{"Home", chromium}}));
    one.defaults().set("whatsNew.seen", true);
    const fs::path folder = one.root / "Copied from Arc";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full/StorableSidebar.json",
                  folder / "sidebar from my laptop.json");
    const app::SettingsServices::OpenChoice chosen = c.chosen(folder);
    AppDelegate& app = one.launch();
    app.chooseOpenFile = [chosen](const std::string&, const std::string&, app::SettingsServices::OpenDone done) {
      done(chosen);
    };
    // A copy, taken once the application is up, so that changes made while starting don't count as
    // the import's.
    const sidebar::ArcLayout before = app.windows().front()->state->layout();
    app.showSettings(app::SettingsTab::advanced);
    // Calls the action directly instead of clicking. The settings must be showing first, as the
    // model belongs to their window, and the note can be read right away because the chooser
    // answers at once.
    app::AdvancedSettings::chooseArcFile(settingsWindowOf(app)->model());
    const std::string shown = settingsWindowOf(app)->model().imported().value_or("");
    // Only the start is compared on success, as the number depends on the file; a refused choice
    // must match its note in full and leave the layout as it was.
    if (c.note.empty()) {
      EXPECT_TRUE(shown.starts_with("Added ")) << shown;
      EXPECT_NE(app.windows().front()->state->layout(), before);
    } else {
      EXPECT_EQ(shown, c.note);
      EXPECT_EQ(app.windows().front()->state->layout(), before);
    }
  }
}

TEST_F(ArcImportFromFileTest, ACancelledChooserImportsNothingAndSaysNothing) {
  AppDelegate& app = launch();
  const sidebar::ArcLayout before = app.windows().front()->state->layout();
  app.showSettings(app::SettingsTab::advanced);
  click("Choose File\u2026");
  // Shows that the click reached the chooser; otherwise an unchanged layout could just mean that
  // nothing was pressed.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(note(), "");
  EXPECT_EQ(app.windows().front()->state->layout(), before);
}

}  // namespace
