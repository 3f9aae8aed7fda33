// Whether panels are on screen: sliding in and out with their pages, hiding
// and showing by hand, the reveal at the screen edge, pause, Safari in front,
// and the choice of the shortcut set.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "Support/BrowserInput.hpp"

namespace {

using app::AppDelegate;
using base::Point;
using base::Rect;
using platform::FakeWindowSystem;
using platform::WindowInfo;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;
using testsupport::eventsOf;
using HotKeySet = app::PanelVisibility::HotKeySet;
using Kind = FakeWindowSystem::Request::Kind;

const std::string testBrowser = "com.google.chrome.for.testing";
const std::string safari = "com.apple.Safari";

// The shortcut set registered with the window system now: the pause key
// apart, nothing, Ctrl+T alone, or the sidebar's table.
HotKeySet registeredSet(AppHarness& harness) {
  std::vector<base::KeyChord> keys = harness.system.registeredHotKeys();
  std::erase(keys, AppDelegate::pauseChord());
  if (keys.empty()) return HotKeySet::none;
  if (keys == std::vector<base::KeyChord>{app::shortcuts::newTab}) return HotKeySet::newTab;
  return HotKeySet::sidebar;
}

// The first window's page on the default screen; its sidebar's left edge
// stands at x 0.
const Rect page{261, 0, 1179, 875};

class AppVisibilityTest : public ::testing::Test {
 protected:
  AppDelegate& launch() {
    harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1"}));
    // Away from the screen's edge, where a hidden sidebar would be revealed.
    harness.system.setPointer(Point{600, 400});
    AppDelegate& app = harness.launch();
    harness.loop.advance(1);
    return app;
  }
  app::SidebarWindow& window() { return *harness.app->windows()[0]; }
  double alpha() { return window().panel().window().alpha(); }
  bool visible() { return window().panel().isVisible(); }

  AppHarness harness{AppHarness::Options{.headless = false}};
};

TEST_F(AppVisibilityTest, HidingByHandFadesThePanelOutWidensThePageAndStartsTheEdgePoll) {
  AppDelegate& app = launch();
  ASSERT_TRUE(visible());
  ASSERT_EQ(alpha(), 1);
  EXPECT_FALSE(window().edgeTimer.active());

  app.toggleSidebar(&window(), app::ToggleSource::button);
  EXPECT_TRUE(window().visibility.manuallyHidden);
  EXPECT_EQ(app.browserFrame(&window()), Rect(0, 25, 1440, 875));
  EXPECT_TRUE(window().edgeTimer.active());
  harness.loop.advance(0.06);
  EXPECT_TRUE(visible()) << "still fading";
  EXPECT_GT(alpha(), 0.2);
  EXPECT_LT(alpha(), 0.8);
  harness.loop.advance(0.1);
  EXPECT_FALSE(visible());
  EXPECT_EQ(alpha(), 0);

  // Showing it again: the same source may toggle at once.
  app.toggleSidebar(&window(), app::ToggleSource::button);
  EXPECT_TRUE(visible());
  EXPECT_FALSE(window().edgeTimer.active());
  EXPECT_EQ(app.browserFrame(&window()), Rect(261, 25, 1179, 875));
  harness.loop.advance(0.2);
  EXPECT_EQ(alpha(), 1);
  EXPECT_EQ(window().panel().frame(), Rect(0, 0, 257, 875));
}

TEST_F(AppVisibilityTest, ShowingAPanelPutsItBesideItsPageAndAboveItsBrowserWindow) {
  AppDelegate& app = launch();
  app.toggleSidebar(nullptr, app::ToggleSource::key);
  harness.loop.advance(1);
  platform::WindowId browser =
      harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = page});
  window().panel().setFrame(Rect{600, 600, 257, 100});
  harness.system.clearRequests();

  app.toggleSidebar(nullptr, app::ToggleSource::key);
  EXPECT_EQ(window().panel().frame(), Rect(0, 0, 257, 875));
  auto orders = harness.system.requests(Kind::orderAbove);
  ASSERT_FALSE(orders.empty());
  EXPECT_EQ(orders[0].other, browser);
}

TEST_F(AppVisibilityTest, ToggleRequestsFromTwoSourcesWithinThreeTenthsOfASecondCountOnce) {
  using app::ToggleSource;
  struct Case {
    ToggleSource first;
    ToggleSource second;
    double gap;
    bool hiddenAfter;
  };
  const Case cases[] = {
      {ToggleSource::key, ToggleSource::menu, 0.1, true},  // one key press reaching both
      {ToggleSource::key, ToggleSource::key, 0.1, false},  // two presses
      {ToggleSource::menu, ToggleSource::button, 0.29, true},
      {ToggleSource::key, ToggleSource::menu, 0.3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(app::toggleSourceName(c.first)) + " then " +
                 std::string(app::toggleSourceName(c.second)));
    AppHarness fresh;
    AppDelegate& app = fresh.launch();
    app.toggleSidebar(nullptr, c.first);
    fresh.loop.advance(c.gap);
    app.toggleSidebar(nullptr, c.second);
    EXPECT_EQ(app.windows()[0]->visibility.manuallyHidden, c.hiddenAfter);
  }
}

TEST_F(AppVisibilityTest, TheTestLogNamesWhereEachToggleCameFrom) {
  AppDelegate& app = launch();
  harness.defaults().set(app::TestRecorder::recordKey, true);
  for (app::ToggleSource source : {app::ToggleSource::key, app::ToggleSource::menu, app::ToggleSource::button}) {
    app.toggleSidebar(&window(), source);
    harness.loop.advance(1);
  }
  ASSERT_TRUE(app::TestRecorder::file());
  const std::string log = testsupport::contentOf(*app::TestRecorder::file());
  const std::string window = "toggle window=" + std::to_string(this->window().id);
  for (const char* source : {"key", "menu", "button"}) {
    EXPECT_NE(log.find(window + " source=" + source + "\n"), std::string::npos) << source << " in\n" << log;
  }
}

TEST_F(AppVisibilityTest, TogglingAClosedWindowReopensIt) {
  AppDelegate& app = launch();
  app.closeSidebarWindow(nullptr);
  harness.loop.advance(1);
  EXPECT_TRUE(window().visibility.closed);
  EXPECT_FALSE(visible());
  EXPECT_FALSE(window().edgeTimer.active()) << "a closed sidebar cannot be revealed at the edge";

  app.toggleSidebar(nullptr, app::ToggleSource::menu);
  EXPECT_FALSE(window().visibility.closed);
  EXPECT_FALSE(window().visibility.manuallyHidden);
  EXPECT_TRUE(visible());
}

TEST_F(AppVisibilityTest, AMinimisedPageTakesItsPanelAwayAndBringsItBack) {
  AppDelegate& app = launch();
  window().visibility.pageMinimized = true;
  app.refresh();
  harness.loop.advance(1);
  EXPECT_FALSE(visible());
  EXPECT_TRUE(window().edgeTimer.active()) << "beside a minimised page the edge still reveals";
  EXPECT_EQ(app.browserFrame(&window()), Rect(261, 25, 1179, 875)) << "a minimised page does not widen";

  window().visibility.pageMinimized = false;
  app.refresh();
  harness.loop.advance(1);
  EXPECT_TRUE(visible());
  EXPECT_EQ(alpha(), 1);
  EXPECT_FALSE(window().edgeTimer.active());
}

TEST_F(AppVisibilityTest, APanelIsOnlyOnTheDesktopOfItsPages) {
  AppDelegate& app = launch();
  harness.system.setCurrentDesktop(0);
  // The page's window on desktop 0; another browser window of the user's,
  // larger than the page area, on desktop 1.
  harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = page, .desktop = 0});
  harness.system.addForeignWindow(
      WindowInfo{.pid = 5, .application = testBrowser, .frame = Rect{0, 0, 1440, 875}, .desktop = 1});
  struct Step {
    std::optional<long> desktop;
    bool shown;
  };
  // Another desktop, back, and a window manager without desktops.
  for (const Step& step : {Step{1, false}, Step{0, true}, Step{1, false}, Step{std::nullopt, true}}) {
    SCOPED_TRACE(step.desktop ? std::to_string(*step.desktop) : "none");
    harness.system.setCurrentDesktop(step.desktop);
    harness.loop.advance(1);
    EXPECT_EQ(visible(), step.shown);
    // Not even the screen's edge brings it to another desktop.
    EXPECT_EQ(window().edgeTimer.active(), false);
  }
  EXPECT_EQ(app.browserFrame(&window()), Rect(261, 25, 1179, 875)) << "the pages keep their place";
}

TEST_F(AppVisibilityTest, PointerRestingAtTheEdgeRevealsAHiddenSidebarAndLeavingFarHidesItAgain) {
  AppDelegate& app = launch();
  app.toggleSidebar(nullptr, app::ToggleSource::key);
  harness.loop.advance(1);
  ASSERT_FALSE(visible());

  harness.system.setPointer(Point{3, 400});  // within the band right of the edge
  harness.loop.advance(0.14);
  EXPECT_FALSE(window().visibility.edgeReveal) << "not before the dwell";
  harness.loop.advance(0.1);
  EXPECT_TRUE(window().visibility.edgeReveal);
  EXPECT_TRUE(visible());
  EXPECT_TRUE(window().visibility.manuallyHidden) << "revealing is not showing";
  harness.loop.advance(1);
  EXPECT_EQ(alpha(), 1);

  // Within the sidebar and 40 points beyond, it stays.
  harness.system.setPointer(Point{297, 400});
  harness.loop.advance(0.5);
  EXPECT_TRUE(visible());
  harness.system.setPointer(Point{298, 400});
  harness.loop.advance(0.5);
  EXPECT_FALSE(window().visibility.edgeReveal);
  EXPECT_FALSE(visible());
}

TEST_F(AppVisibilityTest, OnlyAPointerAtTheSidebarsEdgeWithinThePagesHeightReveals) {
  struct Case {
    const char* name;
    Point pointer;
    bool reveals;
  };
  const Case cases[] = {
      {"six points right of the edge", {6, 400}, true},
      {"left of the screen", {-3, 400}, false},
      {"seven points right of it", {7, 400}, false},
      {"above the page", {2, 880}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness fresh;
    AppDelegate& app = fresh.launch();
    app.toggleSidebar(nullptr, app::ToggleSource::key);
    fresh.system.setPointer(c.pointer);
    fresh.loop.advance(1);
    EXPECT_EQ(app.windows()[0]->visibility.edgeReveal, c.reveals);
  }
}

TEST_F(AppVisibilityTest, ARevealDuringTheFadeOutKeepsThePanelFullyShown) {
  AppDelegate& app = launch();
  window().edge.dwell = 0;
  harness.system.setPointer(Point{0, 400});
  app.toggleSidebar(nullptr, app::ToggleSource::key);
  // The first poll reveals the panel while it is still fading out.
  harness.loop.advance(app::PanelVisibility::edgePollInterval);
  ASSERT_TRUE(window().visibility.edgeReveal);
  harness.loop.advance(1);
  EXPECT_TRUE(visible());
  EXPECT_EQ(alpha(), 1);
}

TEST_F(AppVisibilityTest, PausingFadesEveryPanelOutAndStopsTheEdgePolls) {
  AppHarness paused(AppHarness::Options{.headless = false});
  paused.defaults().set("paused", true);
  AppDelegate& app = paused.launch();
  paused.loop.advance(1);
  for (const auto& window : app.windows()) {
    EXPECT_TRUE(window->visibility.paused);
    EXPECT_FALSE(window->panel().isVisible());
    EXPECT_FALSE(window->edgeTimer.active());
  }
  EXPECT_EQ(registeredSet(paused), HotKeySet::none);
  paused.system.setFrontApplication(platform::Application{9, safari});
  app.refresh();
  EXPECT_EQ(registeredSet(paused), HotKeySet::newTab);
  EXPECT_EQ(app.windows().size(), 1u) << "Safari in front opens nothing while paused";
}

TEST(AppVisibilityWithoutWindowsTest, RefreshChangesNothingWithoutAWindow) {
  AppHarness harness({.screens = ""});
  AppDelegate& app = harness.launch();
  harness.system.setFrontApplication(platform::Application{9, safari});
  app.refresh();
  EXPECT_EQ(registeredSet(harness), HotKeySet::none);
  EXPECT_EQ(app.hotKeyState(), nullptr);
}

TEST(AppVisibilitySafariTest, SafariInFrontOnAnotherScreenOpensItsWindowThereOnce) {
  AppHarness harness({.headless = false,
                      .systemScreens = {FakeWindowSystem::defaultScreen(),
                                        platform::Screen{.id = 2,
                                                         .frame = {1440, 0, 1920, 1080},
                                                         .visibleFrame = {1440, 0, 1920, 1055}}}});
  AppDelegate& app = harness.launch();
  harness.loop.advance(1);
  ASSERT_EQ(app.windows().size(), 1u);
  constexpr int safariPid = 31;
  harness.system.addForeignWindow(
      WindowInfo{.pid = safariPid, .application = safari, .frame = Rect{1801, 100, 1400, 900}});
  harness.system.setFrontApplication(platform::Application{safariPid, safari});

  app.refresh();
  ASSERT_EQ(app.windows().size(), 2u);
  const auto& made = *app.windows()[1];
  EXPECT_EQ(made.profile, "Safari");
  EXPECT_EQ(app.activeWindow(), &made);
  EXPECT_GE(made.panel().frame().minX(), 1440);
  EXPECT_TRUE(made.panel().isVisible());

  // Again with the same window in front: nothing new.
  app.refresh();
  EXPECT_EQ(app.windows().size(), 2u);
  EXPECT_EQ(app.activeWindow(), &made);
}

TEST(AppHotKeysTest, RefreshRegistersTheSetForTheKeyboardWindowsState) {
  AppHarness harness({.headless = false});
  AppDelegate& app = harness.launch();
  app.newSidebarWindow();
  harness.loop.advance(1);
  const auto& first = *app.windows()[0];
  const auto& second = *app.windows()[1];

  first.panel().window().makeKey();
  app.refresh();
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar);
  EXPECT_EQ(app.hotKeyState(), first.state);

  second.panel().window().makeKey();
  app.refresh();
  EXPECT_EQ(app.hotKeyState(), second.state);

  // Another program in front takes the key window away.
  harness.system.setFrontApplication(platform::Application{12, "org.example.Editor"});
  app.refresh();
  EXPECT_EQ(registeredSet(harness), HotKeySet::none);
}

// The browser's reports of its focus and the window manager's active window,
// in every order: where the window manager says which window is active, that
// decides; the reports only where it says nothing.
TEST(AppHotKeysTest, TheShortcutsFollowTheActiveWindowWhateverOrderTheBrowsersReportsArriveIn) {
  enum class Step { focused, blurred, pageActive, otherActive };
  struct Case {
    std::vector<Step> steps;
    HotKeySet set;
  };
  std::vector<Case> cases;
  auto every = [&](std::vector<Step> steps, HotKeySet set) {
    std::ranges::sort(steps);
    do {
      cases.push_back({steps, set});
    } while (std::ranges::next_permutation(steps).found);
  };
  every({Step::focused, Step::blurred, Step::pageActive}, HotKeySet::sidebar);
  // The user's own window of the same browser, outside the page area.
  every({Step::focused, Step::blurred, Step::otherActive}, HotKeySet::none);
  // A window manager that does not say: the last report decides.
  cases.push_back({{Step::blurred, Step::focused}, HotKeySet::sidebar});
  cases.push_back({{Step::focused, Step::blurred}, HotKeySet::none});

  for (const Case& c : cases) {
    std::string name;
    for (Step step : c.steps) name += std::to_string(static_cast<int>(step)) + " ";
    SCOPED_TRACE(name);
    AppHarness harness({.headless = false});
    harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2"}));
    harness.defaults().set("onboarding.done", true);
    AppDelegate& app = harness.launch();
    harness.loop.advance(1);
    const platform::WindowId pageWindow =
        harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = page});
    const platform::WindowId other = harness.system.addForeignWindow(
        WindowInfo{.pid = 5, .application = testBrowser, .frame = Rect{100, 100, 1300, 700}});
    // The browser in front takes the keyboard from our panel.
    harness.system.setFrontApplication(platform::Application{5, testBrowser});
    for (Step step : c.steps) {
      switch (step) {
        case Step::focused:
          eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Focused{testsupport::pageKey("T2")}},
                                sidebar::BrowserKind::chrome, std::nullopt);
          break;
        case Step::blurred:
          eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Blurred{}}, sidebar::BrowserKind::chrome,
                                std::nullopt);
          break;
        case Step::pageActive: harness.system.setActiveWindow(pageWindow); break;
        case Step::otherActive: harness.system.setActiveWindow(other); break;
      }
      harness.loop.runPending();
    }
    // Past the moment a browser window outside the page area keeps the
    // sidebar's set, in case it is a page on its way.
    harness.loop.advance(0.1 + app::PanelVisibility::unplacedPageGrace);
    EXPECT_EQ(registeredSet(harness), c.set);
    if (c.set == HotKeySet::sidebar) {
      EXPECT_EQ(app.hotKeyState(), app.windows()[0]->state);
    }
  }
}

// The command bar over a page takes the keyboard from the browser, and the
// page it opens comes to the front a moment after it closes: the sidebar's
// set holds all that while, so that Ctrl+T pressed as soon as the page shows
// opens the bar again and never the browser's own New Tab.
TEST(AppHotKeysTest, TheShortcutsHoldFromTheCommandBarUntilAnotherWindowIsActive) {
  AppHarness harness({.headless = false});
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2"}));
  harness.defaults().set("onboarding.done", true);
  AppDelegate& app = harness.launch();
  harness.loop.advance(1);
  const platform::WindowId pageWindow =
      harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = page});
  const platform::WindowId newPage =
      harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = page});
  const platform::WindowId editor =
      harness.system.addForeignWindow(WindowInfo{.pid = 12, .application = "org.example.Editor", .frame = page});
  harness.system.setFrontApplication(platform::Application{5, testBrowser});
  harness.system.setActiveWindow(pageWindow);
  harness.loop.runPending();
  ASSERT_EQ(registeredSet(harness), HotKeySet::sidebar);

  struct Step {
    const char* what;
    std::function<void()> act;
    HotKeySet set;
  };
  app::CommandBar* bar = nullptr;
  const Step steps[] = {
      {"the bar opens and takes the keyboard: no window is active",
       [&] {
         app.showCommandBar(app::CommandBarTarget::newTab);
         bar = app.windows()[0]->commandBar.get();
         harness.system.setFrontApplication(std::nullopt);
         harness.system.setActiveWindow(std::nullopt);
         // The browser hears its window lose the focus.
         eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Blurred{}}, sidebar::BrowserKind::chrome,
                               std::nullopt);
       },
       HotKeySet::sidebar},
      {"the bar closes, the page it opened not yet in front", [&] { bar->dismiss(); app.refresh(); },
       HotKeySet::sidebar},
      {"the new page comes to the front",
       [&] {
         harness.system.setFrontApplication(platform::Application{5, testBrowser});
         harness.system.setActiveWindow(newPage);
       },
       HotKeySet::sidebar},
      {"another program comes to the front",
       [&] {
         harness.system.setFrontApplication(platform::Application{12, "org.example.Editor"});
         harness.system.setActiveWindow(editor);
       },
       HotKeySet::none},
      {"no window active after it: the bar is long closed",
       [&] {
         harness.system.setFrontApplication(std::nullopt);
         harness.system.setActiveWindow(std::nullopt);
       },
       HotKeySet::none},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    harness.loop.runPending();
    EXPECT_EQ(registeredSet(harness), step.set);
  }
}

// A page opened from the sidebar comes after a moment with no active window,
// and is activated where the window manager first puts it and moved beside
// the panel a moment later. The sidebar's set holds in between, so a key
// pressed then is ours; a browser window that stays outside the page area
// gives it up once the moment has passed.
TEST(AppHotKeysTest, TheShortcutsHoldForAMomentWhileAnActiveBrowserWindowIsNotYetBesideThePanel) {
  AppHarness harness({.headless = false});
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2"}));
  harness.defaults().set("onboarding.done", true);
  harness.launch();
  harness.loop.advance(1);
  const double grace = app::PanelVisibility::unplacedPageGrace;
  const Rect elsewhere{100, 100, 1300, 700};
  const platform::WindowId pageWindow =
      harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = page});
  harness.system.setFrontApplication(platform::Application{5, testBrowser});
  harness.system.setActiveWindow(pageWindow);
  harness.loop.runPending();
  ASSERT_EQ(registeredSet(harness), HotKeySet::sidebar);

  // No window active for a moment, as when the command bar closes.
  harness.system.setActiveWindow(std::nullopt);
  harness.loop.runPending();
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar) << "no window active";

  // A new page, activated before the browser moves it into place.
  const platform::WindowId newPage =
      harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = elsewhere});
  harness.system.setActiveWindow(newPage);
  harness.loop.runPending();
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar) << "just activated";
  harness.loop.advance(grace / 2);
  harness.system.moveForeignWindow(newPage, page);
  harness.system.othersRestacked.emit();  // as the window system tells of another program's move
  harness.loop.runPending();
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar) << "moved beside the panel";
  harness.loop.advance(grace * 2);
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar) << "long after, beside the panel";

  // The user's own window of the browser, which stays where it is.
  const platform::WindowId own =
      harness.system.addForeignWindow(WindowInfo{.pid = 5, .application = testBrowser, .frame = elsewhere});
  harness.system.setActiveWindow(own);
  harness.loop.runPending();
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar) << "just activated";
  harness.loop.advance(grace * 0.9);
  EXPECT_EQ(registeredSet(harness), HotKeySet::sidebar) << "within the moment";
  harness.loop.advance(grace * 0.2);
  EXPECT_EQ(registeredSet(harness), HotKeySet::none) << "once the moment has passed";
}

}  // namespace
