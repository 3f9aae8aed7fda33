// The onboarding's steps in the application delegate: what the launch
// shows, the preferences written when the window opens, moves and finishes,
// the window's reuse, and the refresh while it is open.

#include <gtest/gtest.h>

#include <fstream>

#include "Quorvel/AppSupport.hpp"

namespace {

using sidebar::OnboardingPage;
using testsupport::AppHarness;

// A machine without Chrome, so that no test depends on what is installed here.
void noChrome(app::AppDelegate& app) {
  // The three hooks change together, so their answers agree on a browser that is absent. A test
  // that wants Chrome back sets its own hooks after this call, as the reminder test does.
  app.welcomeChrome.installed = [] { return false; };
  app.welcomeChrome.running = [] { return false; };
  app.welcomeChrome.folders = [] { return std::map<std::string, std::string>{}; };
}

platform::KeyEvent keyDown(platform::Key key) {
  return platform::KeyEvent{.kind = platform::KeyEvent::Kind::down, .key = key};
}

TEST(AppWelcome, AFirstRunOpensTheOnboardingAtTheStart) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  ASSERT_TRUE(app.welcome().showsWelcome());
  EXPECT_EQ(app.welcome().model()->flow().page, OnboardingPage::welcome);
  // The page is recorded as soon as the window opens, by its raw value; welcome is 0.
  EXPECT_EQ(harness.defaults().intValue("onboarding.page"), 0);
  EXPECT_EQ(app.welcome().host()->frame().size, app::OnboardingWindow::welcomeSize);
  // Headless: invisible and click-through, never key.
  EXPECT_EQ(app.welcome().host()->window().alpha(), 0);
  EXPECT_FALSE(app.welcome().host()->window().isKey());
  EXPECT_TRUE(app.welcomeRefreshing());
}

TEST(AppWelcome, WhatTheLaunchShowsFollowsThePreferences) {
  struct Case {
    const char* what;
    // Whether a saved sidebar is written before the launch. Without one the launch counts as a
    // first run.
    bool saved;
    std::map<std::string, nlohmann::json> preferences;
    enum { nothing, whatsNew, welcome } shows;
    OnboardingPage page = OnboardingPage::welcome;
  };
  // The rows fix an order of precedence: done beats a saved page, a valid page beats the card, and
  // the card needs a saved sidebar with neither done nor seen recorded. A value out of range or of
  // the wrong type is treated as missing, so the string "7" with a saved sidebar leads to the
  // card, while the number 7 resumes at tourPins.
  const std::vector<Case> cases{
      {"a saved sidebar, nothing recorded", true, {}, Case::whatsNew},
      {"a saved sidebar, card seen", true, {{"whatsNew.seen", true}}, Case::nothing},
      {"finished, card not seen", true, {{"onboarding.done", true}}, Case::nothing},
      {"finished, with the reminder", true, {{"onboarding.done", true}, {"onboarding.remindExtension", true}}, Case::nothing},
      {"a saved page", true, {{"onboarding.page", 7}, {"whatsNew.seen", true}}, Case::welcome, OnboardingPage::tourPins},
      {"a saved page, done", true, {{"onboarding.page", 7}, {"onboarding.done", true}}, Case::nothing},
      {"page 12 counts as absent", true, {{"onboarding.page", 12}}, Case::whatsNew},
      {"page -1 counts as absent", true, {{"onboarding.page", -1}}, Case::whatsNew},
      {"a string page counts as absent", true, {{"onboarding.page", "7"}}, Case::whatsNew},
      {"done as a string counts as absent", true, {{"onboarding.done", "yes"}, {"whatsNew.seen", true}}, Case::nothing},
      {"a first run with a damaged page", false, {{"onboarding.page", "x"}}, Case::welcome},
  };
  for (const Case& c : cases) {
    AppHarness harness;
    if (c.saved) harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
    // Set before the launch, since the launch decides from them what to show.
    for (const auto& [key, value] : c.preferences) harness.defaults().set(key, value);
    app::AppDelegate& app = harness.launch();
    EXPECT_EQ(app.welcome().showsWhatsNew(), c.shows == Case::whatsNew) << c.what;
    EXPECT_EQ(app.welcome().showsWelcome(), c.shows == Case::welcome) << c.what;
    if (c.shows == Case::welcome) {
      EXPECT_EQ(app.welcome().model()->flow().page, c.page) << c.what;
      // The page is written back on opening, so the damaged "x" of the last row has become 0.
      EXPECT_EQ(app.defaults().intValue("onboarding.page"), sidebar::rawValue(c.page)) << c.what;
    }
  }
}

TEST(AppWelcome, TheCardsTourMarksItSeenAndOpensTheTour) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  ASSERT_TRUE(app.welcome().showsWhatsNew());
  EXPECT_EQ(app.welcome().host()->frame().size, app::OnboardingWindow::whatsNewSize);
  // The card shows in every mode.
  EXPECT_TRUE(app.welcome().host()->window().isKey());
  // Return goes to the window as a real key press would, so the card's own key handling is under
  // test, not a direct call to the delegate.
  harness.system.send(app.welcome().host()->window(), keyDown(platform::Key::returnKey));
  harness.loop.runPending();
  EXPECT_EQ(app.defaults().boolValue("whatsNew.seen"), true);
  ASSERT_TRUE(app.welcome().showsWelcome());
  EXPECT_EQ(app.welcome().model()->flow().page, OnboardingPage::tourSidebar);
}

TEST(AppWelcome, EscapeDismissesTheCardForGood) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  harness.system.send(app.welcome().host()->window(), keyDown(platform::Key::escape));
  harness.loop.runPending();
  EXPECT_FALSE(app.welcome().host());
  EXPECT_EQ(app.defaults().boolValue("whatsNew.seen"), true);
  // The harness keeps its preferences across quit and launch, so the second launch shows that the
  // record, not the running app, holds the card back.
  harness.quit();
  EXPECT_FALSE(harness.launch().welcome().host());
}

TEST(AppWelcome, ClosingTheCardByItsButtonRecordsNothing) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  // The window's close button is a different path from Escape: the card goes away with nothing
  // recorded, which by the table above means the next launch shows it again.
  harness.system.requestClose(app.welcome().host()->window());
  harness.loop.runPending();
  EXPECT_FALSE(app.welcome().host());
  EXPECT_FALSE(app.defaults().contains("whatsNew.seen"));
  EXPECT_FALSE(app.defaults().contains("onboarding.done"));
}

TEST(AppWelcome, ClosingTheWelcomeWindowFinishesAndStopsTheRefresh) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  ASSERT_TRUE(app.welcome().showsWelcome());
  harness.system.requestClose(app.welcome().host()->window());
  harness.loop.runPending();
  EXPECT_FALSE(app.welcome().host());
  EXPECT_FALSE(app.welcomeRefreshing());
  EXPECT_EQ(app.defaults().boolValue("onboarding.done"), true);
  EXPECT_EQ(app.defaults().boolValue("whatsNew.seen"), true);
  // The page is removed rather than left at its last value, so no page remains to resume at.
  EXPECT_FALSE(app.defaults().contains("onboarding.page"));
  harness.quit();
  EXPECT_FALSE(harness.launch().welcome().host());
}

TEST(AppWelcome, FinishingWritesThePreferencesOnlyOnceTheyWereShown) {
  for (bool reachPreferences : {false, true}) {
    AppHarness harness;
    app::AppDelegate& app = harness.launch();
    // The hooks can be replaced only once launch has made the delegate; openWelcome below then
    // makes a new model with them in place.
    noChrome(app);
    app.openWelcome(OnboardingPage::tourPause);
    // The shared pointer keeps the model alive through primary(), which closes the window that
    // uses it.
    std::shared_ptr<app::OnboardingModel> model = app.welcome().model();
    // Stepping on from tourPause brings up the preferences, the one difference between the two
    // runs.
    if (reachPreferences) model->primary();
    // Both runs set the same values, so whether they are stored depends on the page having been
    // shown and not on a value having changed.
    model->setEngine("DuckDuckGo");
    model->setArchiveAfter(48);
    // Jumps straight to the last page, so the next primary() finishes instead of stepping on.
    model->setFlow(sidebar::Onboarding({}, OnboardingPage::done));
    model->primary();
    harness.loop.runPending();
    EXPECT_FALSE(app.welcome().host()) << reachPreferences;
    // contains() is asked before the value, because a choice that was not shown must leave no
    // entry at all.
    EXPECT_EQ(app.defaults().contains("searchEngine"), reachPreferences);
    EXPECT_EQ(app.defaults().contains("archiveAfterHours"), reachPreferences);
    if (reachPreferences) {
      EXPECT_EQ(app.defaults().stringValue("searchEngine"), "DuckDuckGo");
      EXPECT_EQ(app.defaults().intValue("archiveAfterHours"), 48);
    }
    EXPECT_FALSE(app.defaults().contains("onboarding.remindExtension"));
  }
}

TEST(AppWelcome, FinishingWithProfilesButNoExtensionRemindsOfIt) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  app.welcomeChrome.installed = [] { return true; };
  app.welcomeChrome.profiles = [] {
    return std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "A"}, {.folder = "Profile 1", .name = "B"}};
  };
  app.openWelcome(OnboardingPage::done);
  app.welcome().model()->secondary();
  harness.loop.runPending();
  EXPECT_EQ(app.defaults().boolValue("onboarding.remindExtension"), true);
  // Finished, then opened at the settings.
  EXPECT_FALSE(app.welcome().host());
  ASSERT_NE(app.settingsWindow(), nullptr);
}

TEST(AppWelcome, ShowingAgainReusesTheWelcomeWindowButNeverTheCard) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  ASSERT_TRUE(app.welcome().showsWhatsNew());
  app::WindowHost* card = app.welcome().host();
  app.openWelcome(OnboardingPage::welcome);
  ASSERT_TRUE(app.welcome().showsWelcome());
  EXPECT_NE(app.welcome().host(), card);
  app::WindowHost* first = app.welcome().host();
  // Holding the old model keeps its address in use, so the comparison of models below cannot be
  // upset by a reused address.
  std::shared_ptr<app::OnboardingModel> before = app.welcome().model();
  app.openWelcome(OnboardingPage::tourPins);
  EXPECT_EQ(app.welcome().host(), first);
  EXPECT_NE(app.welcome().model(), before);
  EXPECT_EQ(app.welcome().model()->flow().page, OnboardingPage::tourPins);
}

TEST(AppWelcome, TheWindowIsCentredOnTheActiveSidebarsScreen) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  const base::Rect area = harness.system.screens().front().visibleFrame;
  const base::Rect frame = app.welcome().host()->frame();
  EXPECT_DOUBLE_EQ(frame.midX(), area.midX());
  EXPECT_DOUBLE_EQ(frame.midY(), area.midY());
}

TEST(AppWelcome, EveryStatesWelcomeHookOpensTheOnboarding) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  // With done recorded the launch opens nothing, so the window checked below can come only from
  // the hook.
  harness.defaults().set("onboarding.done", true);
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  ASSERT_FALSE(app.welcome().host());
  ASSERT_FALSE(app.windows().empty());
  ASSERT_TRUE(app.windows().front()->state->onWelcome);
  app.windows().front()->state->onWelcome();
  ASSERT_TRUE(app.welcome().showsWelcome());
  EXPECT_EQ(app.welcome().model()->flow().page, OnboardingPage::welcome);
  EXPECT_EQ(app.defaults().intValue("onboarding.page"), 0);
}

TEST(AppWelcome, ADamagedArcFolderLeavesTheArcPageOut) {
  AppHarness harness;
  // The temporary stream closes at the end of this statement, so the whole text is in the file
  // before the launch.
  std::ofstream(harness.arc() / "StorableSidebar.json") << "{ not json";
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  app.openWelcome(OnboardingPage::arc);
  // The arc page does not apply without a readable sidebar file, so the flow moves on to the next
  // page that does.
  EXPECT_EQ(app.welcome().model()->flow().page, OnboardingPage::safari);
  EXPECT_FALSE(app.welcome().model()->plan());
  // Chrome's page on a machine without Chrome: the next page that applies,
  // written back.
  app.openWelcome(OnboardingPage::chrome);
  EXPECT_EQ(app.welcome().model()->flow().page, OnboardingPage::safari);
  // 4 is the raw value of safari: the page reached is recorded, not the chrome page that was asked
  // for.
  EXPECT_EQ(app.defaults().intValue("onboarding.page"), 4);
}

}  // namespace
