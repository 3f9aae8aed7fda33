// Keeping each visible panel just above the browser window that shows its
// page: which browser window belongs to a panel, the retries after a change,
// and the frontmost window of a process.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Quorvel/AppSupport.hpp"

namespace {

using app::AppDelegate;
using base::Rect;
using platform::FakeWindowSystem;
using platform::WindowId;
using platform::WindowInfo;
using testsupport::AppHarness;
using testsupport::stackerOf;
using Kind = FakeWindowSystem::Request::Kind;
using Reorder = AppDelegate::Reorder;

// The browser test runs follow; the others are left alone in test mode.
const std::string testBrowser = "com.google.chrome.for.testing";
constexpr int browserPid = 4242;

// The first window's page on the default screen, and its panel's place.
const Rect page{261, 0, 1179, 875};

class AppStackingTest : public ::testing::Test {
 protected:
  AppDelegate& launch() {
    AppDelegate& app = harness.launch();
    harness.loop.advance(1);  // the launch's own fades and restacks are over
    harness.system.clearRequests();
    return app;
  }
  WindowId browserAt(const Rect& frame, const std::string& application = testBrowser) {
    return harness.system.addForeignWindow(WindowInfo{.pid = browserPid, .application = application, .frame = frame});
  }
  std::vector<FakeWindowSystem::Request> orders() const { return harness.system.requests(Kind::orderAbove); }
  // Whether `panel` stands directly in front of `browser`.
  bool justAbove(const app::SidebarWindow& window, WindowId browser) const {
    std::vector<WindowId> order = harness.system.order();
    auto at = std::ranges::find(order, window.panel().window().id());
    return at != order.end() && std::next(at) != order.end() && *std::next(at) == browser;
  }

  AppHarness harness{AppHarness::Options{.headless = false}};
};

TEST_F(AppStackingTest, APanelIsOrderedAboveItsBrowserAtOnceAndAgainAfterPointZeroFiveOneFiveAndFourTenths) {
  AppDelegate& app = launch();
  const auto& window = *app.windows()[0];
  WindowId browser = browserAt(page);
  ASSERT_FALSE(justAbove(window, browser));

  app.restack(app.windows(), Reorder::always, std::nullopt);
  ASSERT_EQ(orders().size(), 1u);
  EXPECT_EQ(orders()[0].window, window.panel().window().id());
  EXPECT_EQ(orders()[0].other, browser);
  EXPECT_TRUE(justAbove(window, browser));

  // When the attempts come, seconds after the call.
  std::vector<double> times{0};
  for (double elapsed = 0.01; elapsed < 1; elapsed += 0.01) {
    harness.loop.advance(0.01);
    while (times.size() < orders().size()) times.push_back(elapsed);
  }
  const std::vector<double> expected{0, 0.05, 0.15, 0.4};
  ASSERT_EQ(times.size(), expected.size());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 0.0101) << "attempt " << i;
}

TEST_F(AppStackingTest, ABrowserComingToTheFrontBringsThePanelAboveItsFrontWindowAgain) {
  AppDelegate& app = launch();
  const auto& window = *app.windows()[0];
  WindowId first = browserAt(page);
  app.restack(app.windows(), Reorder::ifCovered, std::nullopt);
  harness.loop.advance(1);
  ASSERT_TRUE(justAbove(window, first));

  // The browser opens another window over the page, moved a little, and comes
  // to the front: the panel goes above the front one, with the same retries.
  harness.system.clearRequests();
  WindowId second = browserAt(page.insetBy(20, 20));
  harness.system.setFrontApplication(platform::Application{browserPid, testBrowser});
  EXPECT_TRUE(justAbove(window, second));
  harness.loop.advance(1);
  EXPECT_EQ(orders().size(), 1u) << "later attempts find the panel in front already";
  EXPECT_TRUE(justAbove(window, second));
}

TEST_F(AppStackingTest, OnlyIfCoveredLeavesAPanelAlreadyInFrontAloneAndOtherwiseOrdersItAgain) {
  AppDelegate& app = launch();
  browserAt(page);
  app.restack(app.windows(), Reorder::always, std::nullopt);
  harness.system.clearRequests();

  EXPECT_EQ(stackerOf(app).orderAbovePage(app.windows(), Reorder::ifCovered), 0);
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(stackerOf(app).orderAbovePage(app.windows(), Reorder::always), 1);
  EXPECT_EQ(orders().size(), 1u);
}

TEST_F(AppStackingTest, APanelPairsWithTheFrontmostBrowserWindowWithinItsPageAreaGrownByFourPoints) {
  struct Case {
    const char* name;
    std::vector<WindowInfo> windows;  // back to front
    std::optional<std::size_t> chosen;  // index into `windows`
  };
  auto browser = [](Rect frame, std::string application = testBrowser) {
    return WindowInfo{.pid = browserPid, .application = std::move(application), .frame = frame};
  };
  WindowInfo hidden = browser(page);
  hidden.onScreen = false;
  WindowInfo floating = browser(page);
  floating.layer = platform::layer::above;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"exactly the page", {browser(page)}, 0},
      {"out by 4 points on every side", {browser(page.insetBy(-4, -4))}, 0},
      {"out by 5 points on the left", {browser(Rect{256, 0, 1184, 875})}, std::nullopt},
      {"out by 5 points at the top", {browser(Rect{261, 0, 1179, 880})}, std::nullopt},
      {"two inside: the front one", {browser(page.insetBy(10, 10)), browser(page.insetBy(20, 20))}, 1},
      {"another browser in test mode", {browser(page, "com.google.Chrome")}, std::nullopt},
      {"another program", {browser(page, "org.example.Editor")}, std::nullopt},
      {"minimised", {hidden}, std::nullopt},
      {"on another layer", {floating}, std::nullopt},
      {"a frame that is not a number", {browser(Rect{nan, 0, 100, 100})}, std::nullopt},
      {"an empty frame", {browser(Rect{300, 100, 0, 0})}, std::nullopt},
      {"no browser window at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness fresh(AppHarness::Options{.headless = false});
    AppDelegate& app = fresh.launch();
    fresh.loop.advance(1);
    std::vector<WindowId> ids;
    for (const WindowInfo& info : c.windows) ids.push_back(fresh.system.addForeignWindow(info));
    fresh.system.clearRequests();

    EXPECT_EQ(stackerOf(app).orderAbovePage(app.windows(), Reorder::always), c.chosen ? 1 : 0);
    auto requests = fresh.system.requests(Kind::orderAbove);
    if (c.chosen) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].other, ids[*c.chosen]);
    } else {
      EXPECT_TRUE(requests.empty());
    }
  }
}

TEST_F(AppStackingTest, APanelThatIsNotOnScreenIsNeverOrdered) {
  AppDelegate& app = launch();
  browserAt(page);
  app.windows()[0]->panel().orderOut();
  EXPECT_EQ(stackerOf(app).orderAbovePage(app.windows(), Reorder::always), 0);
  EXPECT_TRUE(orders().empty());
}

TEST_F(AppStackingTest, TwoPanelsEachGoAboveTheirOwnBrowserWindow) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  harness.loop.advance(1);
  ASSERT_EQ(app.windows().size(), 2u);
  const auto& first = *app.windows()[0];
  const auto& second = *app.windows()[1];
  Rect secondPage = app.model().window(second.id)->frame;
  // The second page lies inside the first one's area too; each window goes
  // to the first panel whose area holds it, and a matched panel is done.
  WindowId behind = browserAt(secondPage);
  WindowId front = browserAt(page);
  harness.system.clearRequests();

  EXPECT_EQ(stackerOf(app).orderAbovePage(app.windows(), Reorder::always), 2);
  EXPECT_TRUE(justAbove(first, front));
  EXPECT_TRUE(justAbove(second, behind));
}

TEST_F(AppStackingTest, LaterAttemptsLeaveOutClosedWindowsAndVanishedBrowserWindows) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  harness.loop.advance(1);
  auto second = app.windows()[1];
  WindowId browser = browserAt(app.model().window(second->id)->frame);
  WindowId other = browserAt(page.insetBy(500, 100));
  harness.system.clearRequests();

  app.restack({second}, Reorder::always, std::nullopt);
  ASSERT_EQ(orders().size(), 1u);
  app.closeSidebarWindow(second.get());
  ASSERT_EQ(app.windows().size(), 1u);
  harness.loop.advance(1);
  EXPECT_EQ(orders().size(), 1u) << "the closed window's panel is not ordered again";

  // The browser window goes away between the attempts: nothing is ordered,
  // and nothing breaks.
  app.restack(app.windows(), Reorder::always, std::nullopt);
  harness.system.closeForeignWindow(other);
  harness.system.closeForeignWindow(browser);
  harness.system.clearRequests();
  harness.loop.advance(1);
  EXPECT_TRUE(orders().empty());
}

TEST_F(AppStackingTest, AttemptsStillPendingWhenTheApplicationQuitsDoNothing) {
  AppDelegate& app = launch();
  browserAt(page);
  app.restack(app.windows(), Reorder::always, 0.0);
  harness.quit();
  harness.system.clearRequests();
  harness.loop.advance(1);
  EXPECT_TRUE(orders().empty());
}

TEST_F(AppStackingTest, ARestackAskedAgainWhileItsAttemptsAreStillToRunAddsNothingUntilTheOrderChanges) {
  AppDelegate& app = launch();
  const auto& window = *app.windows()[0];
  WindowId browser = browserAt(page);

  // A burst of focus reports: the first call orders at once and three times
  // later, the others ask nothing more of the window system.
  for (int i = 0; i < 20; ++i) {
    app.restack(app.windows(), Reorder::always, std::nullopt);
    harness.loop.advance(0.01);
  }
  harness.loop.advance(1);
  EXPECT_EQ(orders().size(), 4u);
  EXPECT_TRUE(justAbove(window, browser));

  // Once those attempts ran, a new call looks again.
  harness.system.clearRequests();
  app.restack(app.windows(), Reorder::always, std::nullopt);
  EXPECT_EQ(orders().size(), 1u);

  // Another window noticed moving: the next call looks at once, though its
  // request is the same.
  WindowId second = browserAt(page.insetBy(30, 30));
  harness.system.raiseForeignWindow(second);
  harness.system.othersRestacked.emit();
  harness.system.clearRequests();
  app.restack(app.windows(), Reorder::always, std::nullopt);
  EXPECT_EQ(orders().size(), 1u);
  EXPECT_TRUE(justAbove(window, second));

  // With the panel behind its browser's front window each time (and no
  // notice of it), a call with another reorder looks, the same call again
  // does not, and a call that names the event behind it does.
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"another reorder", [&] { app.restack(app.windows(), Reorder::ifCovered, std::nullopt); }},
      {"the same again", [&] { app.restack(app.windows(), Reorder::ifCovered, std::nullopt); }},
      {"a named event", [&] { app.restack(app.windows(), Reorder::ifCovered, 0.0); }},
  };
  std::vector<std::size_t> attempts;
  for (const Case& c : cases) {
    // The browser window the panel does not stand above comes forward.
    harness.system.raiseForeignWindow(justAbove(window, browser) ? second : browser);
    harness.system.clearRequests();
    c.call();
    attempts.push_back(orders().size());
  }
  EXPECT_EQ(attempts, (std::vector<std::size_t>{1, 0, 1}));
}

TEST_F(AppStackingTest, TheFrontWindowOfAProcessIsItsFrontmostOrdinaryWindowWiderThanOneHundredPoints) {
  AppDelegate& app = launch();
  constexpr int pid = 77;
  harness.system.addForeignWindow(WindowInfo{.pid = pid, .application = "x", .frame = Rect{10, 10, 300, 200}});
  WindowInfo floating{.pid = pid, .application = "x", .frame = Rect{20, 20, 400, 300}, .layer = platform::layer::above};
  harness.system.addForeignWindow(floating);
  harness.system.addForeignWindow(WindowInfo{.pid = pid, .application = "x", .frame = Rect{30, 30, 100, 500}});
  harness.system.addForeignWindow(WindowInfo{.pid = 78, .application = "y", .frame = Rect{40, 40, 500, 500}});

  EXPECT_EQ(app.frontWindowFrame(pid), Rect(10, 10, 300, 200));
  EXPECT_EQ(app.frontWindowFrame(99), std::nullopt);
  EXPECT_EQ(app.frontWindowFrame(0), std::nullopt) << "windows that name no process belong to none";
}

TEST_F(AppStackingTest, AWindowRaisedOverThePanelIsAnsweredAsSoonAsTheWindowSystemSaysSo) {
  AppDelegate& app = launch();
  const auto& window = *app.windows()[0];
  WindowId first = browserAt(page);
  app.restack(app.windows(), Reorder::always, std::nullopt);
  harness.loop.advance(1);
  ASSERT_TRUE(justAbove(window, first));

  // The user raises the browser's other window: no report from the browser,
  // only the window system's notice.
  WindowId second = browserAt(page.insetBy(30, 30));
  harness.system.raiseForeignWindow(second);
  harness.system.clearRequests();
  harness.system.othersRestacked.emit();
  EXPECT_TRUE(justAbove(window, second));
  EXPECT_EQ(orders().size(), 1u);

  // A notice that changes nothing for the panel orders nothing.
  harness.system.othersRestacked.emit();
  EXPECT_EQ(orders().size(), 1u);
}

// The frame around the browser window at a place: that window's own,
// whether it has one from the window manager or none (the browser's own
// window draws its frame itself); nothing where no browser window stands.
TEST(FrameAtTest, TheFrameOfTheBrowserWindowWhoseOwnAreaStandsThere) {
  const platform::FrameExtents own{.left = 1, .right = 1, .top = 20, .bottom = 5};
  // Model coordinates on the 1440 x 900 screen: the own area of `framed`
  // stands at 262,30 1048x855 from the top left.
  const Rect whole{261, 10, 1050, 880};
  const Rect inside{262, 30, 1048, 855};
  const WindowInfo framed{.pid = browserPid, .application = testBrowser, .frame = whole, .decoration = own};
  const WindowInfo plain{.pid = browserPid, .application = testBrowser, .frame = Rect{261, 20, 1179, 880}};
  const WindowInfo elsewhere{.pid = 9, .application = "org.example.editor", .frame = whole, .decoration = own};
  WindowInfo hidden = framed;
  hidden.onScreen = false;
  struct Case {
    const char* what;
    std::vector<WindowInfo> windows;
    Rect at;
    std::optional<platform::FrameExtents> frame;
  };
  const Case cases[] = {
      {"a page window with the window manager's frame", {plain, framed}, inside, own},
      {"within a point", {framed}, Rect{263, 29, 1047, 856}, own},
      {"the browser's own window, with none", {framed, plain}, Rect{261, 0, 1179, 880}, platform::FrameExtents{}},
      {"no window there", {framed}, Rect{300, 30, 1048, 855}, std::nullopt},
      {"another application's window", {elsewhere}, inside, std::nullopt},
      {"a window off the screen", {hidden}, inside, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FakeWindowSystem system;
    for (const WindowInfo& info : c.windows) system.addForeignWindow(info);
    base::ManualRunLoop loop;
    app::Screens screens(system, std::nullopt);
    static const app::PanelStacker::WindowList none;
    app::PanelStacker stacker(system, loop, screens, {testBrowser},
                              {.open = []() -> const app::PanelStacker::WindowList& { return none; },
                               .pageFrame = [](const app::SidebarWindow&) { return std::optional<Rect>{}; }});
    EXPECT_EQ(stacker.frameAt(c.at), c.frame);
  }
}

TEST(AppStackingWithoutScreensTest, NoScreenNoFrontWindowAndNothingToStack) {
  AppHarness harness({.screens = ""});
  AppDelegate& app = harness.launch();
  harness.system.addForeignWindow(WindowInfo{.pid = 77, .application = testBrowser, .frame = Rect{10, 10, 300, 200}});
  EXPECT_EQ(app.frontWindowFrame(77), std::nullopt);
  app.restack(app.windows(), Reorder::always, 0.0);
  harness.loop.advance(1);
  EXPECT_TRUE(harness.system.requests(Kind::orderAbove).empty());
}

}  // namespace
