// The onboarding's steps: what the launch shows, the preferences written
// when the window opens, moves and finishes, the window's reuse, and the
// refresh while it is open. The delegate of a launched harness provides the
// flow's parts (its windows, first state, screens and link).

#include <gtest/gtest.h>

#include <fstream>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"

namespace {

using sidebar::OnboardingPage;
using testsupport::AppHarness;
using testsupport::welcomeOf;
using testsupport::settingsWindowOf;
using testsupport::contextOf;

// A machine without Chrome, so that no test depends on what is installed here.
void noChrome(app::AppDelegate& app) {
  // These probes belong to the flow of a launched app, so a test replaces them after launch and
  // before it opens the page that depends on them.
  app::WelcomeFlow::Chrome& chrome = welcomeOf(app).chrome;
  chrome.installed = [] { return false; };
  chrome.running = [] { return false; };
  chrome.folders = [] { return std::map<std::string, std::string>{}; };
}

// Chrome installed with the profiles of `list`, which the test may change.
void chromeWith(app::AppDelegate& app, std::shared_ptr<std::vector<app::ChromeProfiles::Info>> list) {
  // The closure shares ownership of the list and copies it out at each call, so a profile the test
  // adds later appears the next time the flow asks.
  noChrome(app);
  app::WelcomeFlow::Chrome& chrome = welcomeOf(app).chrome;
  chrome.installed = [] { return true; };
  chrome.running = [] { return true; };
  chrome.profiles = [list] { return *list; };
}

std::vector<std::string> foldersOf(const std::vector<app::ChromeProfiles::Info>& profiles) {
  std::vector<std::string> folders;
  for (const app::ChromeProfiles::Info& profile : profiles) folders.push_back(profile.folder);
  return folders;
}

// Depth first, a node before its children, and the whole text must match. The pointer leads into
// the given tree and is good only as long as that tree is; null means no node has the text.
const ui::Node* textNode(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return &node;
  for (const auto& child : node.children()) {
    if (const ui::Node* found = textNode(*child, text)) return found;
  }
  return nullptr;
}

platform::KeyEvent keyDown(platform::Key key) {
  return platform::KeyEvent{.kind = platform::KeyEvent::Kind::down, .key = key};
}

TEST(WelcomeFlow, AFirstRunOpensTheOnboardingAtTheStart) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
  EXPECT_EQ(welcomeOf(app).window().model()->flow().page, OnboardingPage::welcome);
  // Opening writes the page's raw value at once, here 0 for the welcome page, so a session that is
  // cut short can resume there.
  EXPECT_EQ(harness.defaults().intValue("onboarding.page"), 0);
  EXPECT_EQ(welcomeOf(app).window().host()->frame().size, app::OnboardingWindow::welcomeSize);
  EXPECT_EQ(harness.system.window(welcomeOf(app).window().host()->window().id())->resizable(), platform::Resizable::no);
  // Headless: invisible and click-through, never key.
  EXPECT_EQ(welcomeOf(app).window().host()->window().alpha(), 0);
  EXPECT_FALSE(welcomeOf(app).window().host()->window().isKey());
  EXPECT_TRUE(welcomeOf(app).refreshing());
}

TEST(WelcomeFlow, WhatTheLaunchShowsFollowsThePreferences) {
  struct Case {
    const char* what;
    bool saved;
    std::map<std::string, nlohmann::json> preferences;
    enum { nothing, whatsNew, welcome } shows;
    OnboardingPage page = OnboardingPage::welcome;
  };
  // The rows fix an order of precedence. A finished onboarding shows nothing, even with page 7
  // saved. Otherwise a valid saved page resumes the tour, and failing that a saved sidebar gets
  // the card unless it was seen. Pages 12 and -1 are out of range and "7" has the wrong type, so
  // those rows fall through to the card.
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
    // State and preferences go in before the launch, since the launch decides from them what to
    // show. Without a saved state the harness counts as a first run.
    if (c.saved) harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
    for (const auto& [key, value] : c.preferences) harness.defaults().set(key, value);
    app::AppDelegate& app = harness.launch();
    EXPECT_EQ(welcomeOf(app).window().showsWhatsNew(), c.shows == Case::whatsNew) << c.what;
    EXPECT_EQ(welcomeOf(app).window().showsWelcome(), c.shows == Case::welcome) << c.what;
    if (c.shows == Case::welcome) {
      EXPECT_EQ(welcomeOf(app).window().model()->flow().page, c.page) << c.what;
      // The page shown is also the page recorded, so the damaged value "x" of the last row has
      // become 0 by now.
      EXPECT_EQ(harness.defaults().intValue("onboarding.page"), sidebar::rawValue(c.page)) << c.what;
    }
  }
}

TEST(WelcomeFlow, TheCardsTourMarksItSeenAndOpensTheTour) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  ASSERT_TRUE(welcomeOf(app).window().showsWhatsNew());
  EXPECT_EQ(welcomeOf(app).window().host()->frame().size, app::OnboardingWindow::whatsNewSize);
  EXPECT_EQ(harness.system.window(welcomeOf(app).window().host()->window().id())->resizable(), platform::Resizable::no);
  // The card shows in every mode.
  EXPECT_TRUE(welcomeOf(app).window().host()->window().isKey());
  // Return presses the card's main button. That one press must do two things: record the card as
  // seen, and replace it with the welcome window at the tour's first page, past the welcome page.
  harness.system.send(welcomeOf(app).window().host()->window(), keyDown(platform::Key::returnKey));
  harness.loop.runPending();
  EXPECT_EQ(harness.defaults().boolValue("whatsNew.seen"), true);
  ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
  EXPECT_EQ(welcomeOf(app).window().model()->flow().page, OnboardingPage::tourSidebar);
}

TEST(WelcomeFlow, EscapeDismissesTheCardForGood) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  harness.system.send(welcomeOf(app).window().host()->window(), keyDown(platform::Key::escape));
  harness.loop.runPending();
  EXPECT_FALSE(welcomeOf(app).window().host());
  EXPECT_EQ(harness.defaults().boolValue("whatsNew.seen"), true);
  // The same harness is launched again with the preferences it kept, so the second launch shows
  // whether the dismissal lasts beyond the session.
  harness.quit();
  EXPECT_FALSE(welcomeOf(harness.launch()).window().host());
}

// Unlike Escape, the close button is no decision: with neither key written, the next launch is
// again the case of a saved sidebar with nothing recorded, which shows the card.
TEST(WelcomeFlow, ClosingTheCardByItsButtonRecordsNothing) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  harness.system.requestClose(welcomeOf(app).window().host()->window());
  harness.loop.runPending();
  EXPECT_FALSE(welcomeOf(app).window().host());
  EXPECT_FALSE(harness.defaults().contains("whatsNew.seen"));
  EXPECT_FALSE(harness.defaults().contains("onboarding.done"));
}

// Here, unlike on the card, closing counts as finishing. The saved page is removed and both the
// done and seen marks are set, so a later launch neither resumes the tour nor falls back to the
// card.
TEST(WelcomeFlow, ClosingTheWelcomeWindowFinishesAndStopsTheRefresh) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
  harness.system.requestClose(welcomeOf(app).window().host()->window());
  harness.loop.runPending();
  EXPECT_FALSE(welcomeOf(app).window().host());
  EXPECT_FALSE(welcomeOf(app).refreshing());
  EXPECT_EQ(harness.defaults().boolValue("onboarding.done"), true);
  EXPECT_EQ(harness.defaults().boolValue("whatsNew.seen"), true);
  EXPECT_FALSE(harness.defaults().contains("onboarding.page"));
  harness.quit();
  EXPECT_FALSE(welcomeOf(harness.launch()).window().host());
}

TEST(WelcomeFlow, FinishingWritesThePreferencesOnlyOnceTheyWereShown) {
  // Both rounds make the same picks on the model and finish from the same page. They differ only
  // in whether the preferences page was passed through, so that alone decides whether the picks
  // are written.
  for (bool reachPreferences : {false, true}) {
    AppHarness harness;
    app::AppDelegate& app = harness.launch();
    noChrome(app);
    welcomeOf(app).open(OnboardingPage::tourPause);
    std::shared_ptr<app::OnboardingModel> model = welcomeOf(app).window().model();
    // The primary action on the pause page leads to the preferences page, which is what marks the
    // preferences as shown.
    if (reachPreferences) model->primary(welcomeOf(app).actions());
    model->setEngine("DuckDuckGo");
    model->setArchiveAfter(48);
    // Jumps straight to the last page, so the next primary action finishes. In the round without
    // the preferences page, the flow has then never stood on it.
    model->setFlow(sidebar::Onboarding({}, OnboardingPage::done));
    model->primary(welcomeOf(app).actions());
    harness.loop.runPending();
    EXPECT_FALSE(welcomeOf(app).window().host()) << reachPreferences;
    EXPECT_EQ(harness.defaults().contains("searchEngine"), reachPreferences);
    EXPECT_EQ(harness.defaults().contains("archiveAfterHours"), reachPreferences);
    if (reachPreferences) {
      EXPECT_EQ(harness.defaults().stringValue("searchEngine"), "DuckDuckGo");
      EXPECT_EQ(harness.defaults().intValue("archiveAfterHours"), 48);
    }
    // With no Chrome installed there is no extension to remind of, whichever way the flow went.
    EXPECT_FALSE(harness.defaults().contains("onboarding.remindExtension"));
  }
}

TEST(WelcomeFlow, FinishingWithProfilesButNoExtensionRemindsOfIt) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  // Overrides two of the probes just set: Chrome is now installed and has two profiles, while
  // nothing in this test links an extension. That combination is what sets the reminder at the
  // finish.
  welcomeOf(app).chrome.installed = [] { return true; };
  welcomeOf(app).chrome.profiles = [] {
    return std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "A"}, {.folder = "Profile 1", .name = "B"}};
  };
  welcomeOf(app).open(OnboardingPage::done);
  // On the last page the secondary action finishes just as the primary one does, and then opens
  // the settings too.
  welcomeOf(app).window().model()->secondary(welcomeOf(app).actions());
  harness.loop.runPending();
  EXPECT_EQ(harness.defaults().boolValue("onboarding.remindExtension"), true);
  // Finished, then opened at the settings.
  EXPECT_FALSE(welcomeOf(app).window().host());
  ASSERT_NE(settingsWindowOf(app), nullptr);
}

// Opening over the card makes a new window, while opening over the welcome window keeps the window
// and gives it a new model. A model pointer taken before a second open therefore no longer belongs
// to the window, and has to be fetched again.
TEST(WelcomeFlow, ShowingAgainReusesTheWelcomeWindowButNeverTheCard) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  ASSERT_TRUE(welcomeOf(app).window().showsWhatsNew());
  app::WindowHost* card = welcomeOf(app).window().host();
  welcomeOf(app).open(OnboardingPage::welcome);
  ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
  EXPECT_NE(welcomeOf(app).window().host(), card);
  app::WindowHost* first = welcomeOf(app).window().host();
  std::shared_ptr<app::OnboardingModel> before = welcomeOf(app).window().model();
  welcomeOf(app).open(OnboardingPage::tourPins);
  EXPECT_EQ(welcomeOf(app).window().host(), first);
  EXPECT_NE(welcomeOf(app).window().model(), before);
  EXPECT_EQ(welcomeOf(app).window().model()->flow().page, OnboardingPage::tourPins);
}

TEST(WelcomeFlow, TheWindowIsCentredOnTheActiveSidebarsScreen) {
  AppHarness harness;
  app::AppDelegate& app = harness.launch();
  // The visible frame is the reference, not the full screen, so the centre allows for any area the
  // desktop reserves.
  const base::Rect area = harness.system.screens().front().visibleFrame;
  const base::Rect frame = welcomeOf(app).window().host()->frame();
  EXPECT_DOUBLE_EQ(frame.midX(), area.midX());
  EXPECT_DOUBLE_EQ(frame.midY(), area.midY());
}

TEST(WelcomeFlow, TheWelcomeOfTheLibraryAndOfTheSettingsOpensTheOnboarding) {
  AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}}));
  // Marked as finished so that the launch shows nothing, and the window seen later can only come
  // from the library's action.
  harness.defaults().set("onboarding.done", true);
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  ASSERT_FALSE(welcomeOf(app).window().host());
  ASSERT_FALSE(app.windows().empty());
  // An explicit request opens the onboarding even though it is recorded as done, and it starts at
  // page 0 again.
  contextOf(app).actions.library.showWelcome(*app.windows().front()->state);
  ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
  EXPECT_EQ(welcomeOf(app).window().model()->flow().page, OnboardingPage::welcome);
  EXPECT_EQ(harness.defaults().intValue("onboarding.page"), 0);
}

TEST(WelcomeFlow, ADamagedArcFolderLeavesTheArcPageOut) {
  AppHarness harness;
  // Written before the launch, so the flow meets the broken file from the start. It yields no
  // import plan, and without a plan the Arc page does not apply.
  std::ofstream(harness.arc() / "StorableSidebar.json") << "{ not json";
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  welcomeOf(app).open(OnboardingPage::arc);
  EXPECT_EQ(welcomeOf(app).window().model()->flow().page, OnboardingPage::tourSidebar);
  EXPECT_FALSE(welcomeOf(app).window().model()->plan());
  // Chrome's page on a machine without Chrome (and Safari's, which this
  // desktop never has): the next page that applies, written back.
  welcomeOf(app).open(OnboardingPage::chrome);
  EXPECT_EQ(welcomeOf(app).window().model()->flow().page, OnboardingPage::tourSidebar);
  // The value recorded is that of the page reached, 5 for the tour's first page, not that of the
  // Chrome page asked for.
  EXPECT_EQ(harness.defaults().intValue("onboarding.page"), 5);
}

TEST(WelcomeFlow, TheRefreshListsAChromeProfileAddedWhileTheWindowIsOpen) {
  struct Case {
    const char* what;
    bool linkedBefore;
    std::set<std::string> picked;
  };
  const std::vector<Case> cases{
      {"a first setup picks it", false, {"Default", "Profile 1"}},
      {"a sidebar linked before only lists it", true, {"Default"}},
  };
  for (const Case& c : cases) {
    AppHarness harness;
    sidebar::SavedState saved = testsupport::stateWithSpaces({{"Home", "Default"}});
    // A profile with a Chrome folder in the saved layout is what makes this sidebar count as
    // linked before. The user has chosen once already, so a newcomer must not be picked unasked.
    if (c.linkedBefore) {
      saved.layout.profiles = std::vector<sidebar::Profile>{
          {.key = "Default", .name = "Me", .browser = "chrome", .chromeFolder = "Default"}};
    }
    harness.writeSaved(saved);
    // Keeps the card away, which a saved sidebar would otherwise bring up at launch.
    harness.defaults().set("whatsNew.seen", true);
    app::AppDelegate& app = harness.launch();
    ASSERT_NE(app.bridge(), nullptr) << c.what;
    auto list = std::make_shared<std::vector<app::ChromeProfiles::Info>>(
        std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "Me"}});
    chromeWith(app, list);
    welcomeOf(app).open(OnboardingPage::chrome);
    std::shared_ptr<app::OnboardingModel> model = welcomeOf(app).window().model();
    ASSERT_EQ(model->flow().page, OnboardingPage::chrome) << c.what;

    // Added after the page opened, so only the refresh can find it. Half a second later the model
    // still lists one profile; at one full second the tick comes and it lists two.
    list->push_back({.folder = "Profile 1", .name = "Work"});
    harness.loop.advance(0.5);
    EXPECT_EQ(model->chromeProfiles().size(), 1u) << c.what << ": not before the tick";
    harness.loop.advance(0.5);
    EXPECT_EQ(foldersOf(model->chromeProfiles()), (std::vector<std::string>{"Default", "Profile 1"})) << c.what;
    EXPECT_EQ(model->picked(), c.picked) << c.what;
  }
}

TEST(WelcomeFlow, AnArcImportKeepsAnotherWindowOnItsSpace) {
  AppHarness harness;
  // An untouched "Home" of the profile the import goes into, which the
  // import replaces, stands before the Space the other window shows.
  harness.writeSaved(testsupport::stateWithSpaces({{"Home", "Default"}, {"Work", "Work"}, {"Play", "Work"}}));
  // Two saved windows restore on SPACE-2 and SPACE-3, leaving SPACE-1, the untouched "Home" at
  // index 0, shown by neither.
  harness.defaults().setData("sidebarWindows",
                             app::SavedSidebars{{
                                                    {.profile = "Work", .space = "SPACE-2",
                                                     .frame = base::Rect(261, 0, 600, 875)},
                                                    {.profile = "Work", .space = "SPACE-3",
                                                     .frame = base::Rect(900, 100, 540, 700)},
                                                }}
                                 .encode()
                                 .value());
  const std::filesystem::path fixture =
      std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full";
  for (const auto& entry : std::filesystem::directory_iterator(fixture)) {
    std::filesystem::copy_file(entry.path(), harness.arc() / entry.path().filename());
  }
  app::AppDelegate& app = harness.launch();
  noChrome(app);
  ASSERT_EQ(app.windows().size(), 2u);
  const std::shared_ptr<sidebar::SidebarState> other = app.windows()[0]->state;
  // The second window is the active one, so the first, held in "other", is the window that the
  // import must not disturb.
  ASSERT_EQ(app.activeWindow(), app.windows()[1].get());
  ASSERT_EQ(other->space()->id, "SPACE-2");

  welcomeOf(app).open(OnboardingPage::arc);
  std::shared_ptr<app::OnboardingModel> model = welcomeOf(app).window().model();
  ASSERT_EQ(model->flow().page, OnboardingPage::arc);
  ASSERT_TRUE(model->plan());
  model->primary(welcomeOf(app).actions());
  ASSERT_GT(model->imported().value_or(0), 0);

  const std::vector<sidebar::Space>& spaces = other->layout().spaces;
  // Guards the checks below: only if the Space at index 0 is really gone have the positions
  // changed. A window that remembered index 1 instead of the id could then land on another Space.
  ASSERT_FALSE(std::any_of(spaces.begin(), spaces.end(), [](const sidebar::Space& s) { return s.id == "SPACE-1"; }))
      << "the placeholder stays";
  EXPECT_EQ(other->space()->id, "SPACE-2");
  EXPECT_EQ(app.windows()[1]->state->space()->id, "SPACE-3");
}

TEST(WelcomeFlow, TheWelcomeWindowIsDraggedByItsBackgroundOnly) {
  struct Case {
    const char* what;
    bool onButton;
  };
  for (const Case& c : {Case{"the background", false}, Case{"the primary button", true}}) {
    // A headless window is invisible and click-through, so dragging needs a harness that is not
    // headless.
    AppHarness harness({.headless = false});
    app::AppDelegate& app = harness.launch();
    ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
    app::WindowHost& window = *welcomeOf(app).window().host();
    harness.loop.runPending();
    // A point near the corner, clear of the page's controls. For the button case it is replaced by
    // the centre of the button's title.
    base::Point from{12, 12};
    if (c.onButton) {
      const ui::Node* button = textNode(window.host().layout(), welcomeOf(app).window().model()->primaryTitle());
      ASSERT_NE(button, nullptr) << c.what;
      from = button->frame().center();
    }
    const base::Rect before = window.frame();
    const base::Point start = window.toScreen(from);
    const base::Point end{start.x + 60, start.y - 35};
    // Each event carries the pointer in both window and screen coordinates. The window position is
    // worked out anew at every send, because a drag moves the window between events and the same
    // screen point then falls elsewhere inside it.
    auto send = [&](platform::PointerEvent::Kind kind, base::Point screen, bool held) {
      const platform::MouseButtons buttons =
          held ? platform::MouseButtons::of(platform::MouseButton::left) : platform::MouseButtons{};
      harness.system.setPointer(screen, buttons);
      harness.system.send(window.window(),
                          platform::PointerEvent{.kind = kind,
                                                 .location = window.fromScreen(screen),
                                                 .screenLocation = screen,
                                                 .button = kind == platform::PointerEvent::Kind::move
                                                               ? platform::MouseButton::none
                                                               : platform::MouseButton::left,
                                                 .buttons = buttons});
    };
    // The two moves are positions measured from the press, not steps to add up: the window must
    // end 60 right and 35 down from where it was, not 90 and 50.
    send(platform::PointerEvent::Kind::down, start, true);
    send(platform::PointerEvent::Kind::move, {start.x + 30, start.y - 15}, true);
    send(platform::PointerEvent::Kind::move, end, true);
    send(platform::PointerEvent::Kind::up, end, false);
    harness.loop.runPending();
    const base::Rect after = window.frame();
    if (c.onButton) {
      // A press that begins on the button belongs to the button, so the same movement leaves the
      // frame as it was.
      EXPECT_EQ(after, before) << c.what;
    } else {
      EXPECT_EQ(after.origin, (base::Point{before.origin.x + 60, before.origin.y - 35})) << c.what;
      EXPECT_EQ(after.size, before.size) << c.what;
    }
  }
}

TEST(WelcomeFlow, TheDonePageSaysWhatTheLoginPickReallyDid) {
  using Login = app::OnboardingModel::LoginResult;
  struct Case {
    const char* what;
    bool testMode;
    bool throughPreferences;
    bool openAtLogin;
    bool entryBefore;
    bool blockFolder;  // the autostart folder cannot be made
    Login result;
    bool entryAfter;
  };
  // The result describes the login entry as it ends up, not the wish. When the preferences were
  // never shown, the pick column goes unused and an entry already there is reported as it stands.
  // In test mode the pick is neither applied nor reported as a failure.
  const std::vector<Case> cases{
      {"turned on", false, true, true, false, false, Login::opens, true},
      {"turned off", false, true, false, true, false, Login::doesNotOpen, false},
      {"turned on where no entry can be written", false, true, true, false, true, Login::failed, false},
      {"the page never shown, an entry there", false, false, true, true, false, Login::opens, true},
      {"the page never shown, no entry", false, false, true, false, false, Login::doesNotOpen, false},
      {"test mode leaves the login item alone", true, true, true, false, false, Login::notApplied, false},
  };
  for (const Case& c : cases) {
    AppHarness harness({.testMode = c.testMode});
    app::AppDelegate& app = harness.launch();
    noChrome(app);
    platform::LoginItem item = app.loginItem();
    if (c.entryBefore) {
      ASSERT_TRUE(item.setEnabled(true).ok()) << c.what;
    }
    // A plain file where the autostart folder belongs keeps the folder from being made, so writing
    // the entry fails and the page has to say so.
    if (c.blockFolder) std::ofstream(harness.config() / "autostart") << "not a folder";
    welcomeOf(app).open(c.throughPreferences ? OnboardingPage::tourPause : OnboardingPage::done);
    std::shared_ptr<app::OnboardingModel> model = welcomeOf(app).window().model();
    if (c.throughPreferences) {
      model->primary(welcomeOf(app).actions());
      ASSERT_EQ(model->flow().page, OnboardingPage::preferences) << c.what;
      model->setOpenAtLogin(c.openAtLogin);
      // Leaving the preferences page applies the login pick, so the last page already has the real
      // outcome to show.
      model->primary(welcomeOf(app).actions());
    }
    ASSERT_EQ(model->flow().page, OnboardingPage::done) << c.what;
    EXPECT_EQ(model->login(), c.result) << c.what;
    EXPECT_EQ(item.enabled(), c.entryAfter) << c.what;
    // Finishing leaves it as the page said.
    model->primary(welcomeOf(app).actions());
    // Checked a second time after finishing, so a finish that applied the pick again or undid it
    // would be caught.
    harness.loop.runPending();
    EXPECT_EQ(item.enabled(), c.entryAfter) << c.what;
  }
}

TEST(WelcomeFlow, AStartThatResumesOnThePreferencesCountsThemShown) {
  AppHarness harness;
  // Stored as the raw number, the form in which the launch reads the page back.
  harness.defaults().set("onboarding.page", sidebar::rawValue(OnboardingPage::preferences));
  app::AppDelegate& app = harness.launch();
  std::shared_ptr<app::OnboardingModel> model = welcomeOf(app).window().model();
  ASSERT_EQ(model->flow().page, OnboardingPage::preferences);
  model->setEngine("Ecosia");
  // The first primary action goes from the preferences to the last page and the second finishes.
  // The engine is written only if resuming on the page counted as showing it, since no step of
  // this session led there.
  model->primary(welcomeOf(app).actions());
  model->primary(welcomeOf(app).actions());
  harness.loop.runPending();
  EXPECT_EQ(harness.defaults().stringValue("searchEngine"), "Ecosia");
}

}  // namespace
