/*
 * Drives SidebarWindows without a display or a clock: frames, screen lists and times in seconds
 * are plain arguments, and the tests compare the returned Change values with the state left
 * behind. `model` builds the starting windows; each test then calls one operation or a short
 * sequence of them. A moved page takes two steps: `pageFrame` lets its window follow at once and
 * remembers the move, and `settle` decides later whether the page joins another window, splits off
 * or is fitted. `placed` marks a frame as our own doing, so that its report is not taken for a
 * move, and `used` holds off activation by others for a short time.
 */
#include "SidebarCore/SidebarWindows.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using base::Rect;
using sidebar::SidebarWindows;
using Change = SidebarWindows::Change;
using Changes = std::vector<Change>;
using Live = SidebarWindows::Live;
using Screens = std::vector<Rect>;

namespace {

// Usable frames: one laptop screen, and the same with a larger screen to its
// right (as the test screen list gives them: 25 points less at the top).
const Rect laptop{0, 0, 1440, 875};
// Begins exactly where the laptop screen ends, so the two touch at x = 1440 without overlapping.
// Frames that start at 1440 use this to show that a shared edge is not an overlap.
const Rect monitor{1440, 0, 1920, 1055};
const Screens one{laptop};
// The order carries meaning: the first screen is the fallback for a frame that lies on no screen,
// and the lower index wins when overlaps are equal.
const Screens two{laptop, monitor};

// A page filling each screen beside its panel.
const Rect leftPage{261, 0, 1179, 875};
// The strip for the panel takes 261 points off the left of a screen: x = 1440 + 261 = 1701 and
// width = 1920 - 261 = 1659. The laptop's page follows the same sum, 1440 - 261 = 1179.
const Rect rightPage{1701, 0, 1659, 1055};

// The frame is taken as it stands, because `open` does not fit it. A plan can therefore put a
// window inside the panel's strip or off every screen, which several tests need as their starting
// point.
struct WindowPlan {
  std::string profile;
  Rect frame;
  std::vector<std::string> pages;
};

// Windows 1, 2, ... in order, each owning its pages.
SidebarWindows model(const std::vector<WindowPlan>& plan) {
  // The window planned last is the active one when this returns, since opening activates. Tests
  // that need another window in front must call `activate` themselves. A key listed in two plans
  // would end up in the later window, because `show` moves a page that already has an owner.
  SidebarWindows m;
  for (const WindowPlan& s : plan) {
    // `opened` is a pointer obtained from this change, so the change is held in a variable that
    // lives until the pages are shown.
    const Change change = m.open(s.profile, s.frame);
    const auto* opened = change.as<Change::Opened>();
    for (const std::string& key : s.pages) m.show(key, opened->id);
  }
  return m;
}

}  // namespace

// --- Geometry -------------------------------------------------------------------

TEST(SidebarWindowsGeometry, FitClampsAFrameToTheScreenItOverlapsMost) {
  // The vertical axis points up: a frame at y = -50 is below the screen and rises to 0, and one at
  // y = 500 with height 600 comes down to 875 - 600 = 275. Horizontally x is first pushed out of
  // the strip, then the width is cut to the room left of the screen's right edge, but not below
  // 320.
  struct Case {
    const char* name;
    Rect frame;
    Screens screens;
    Rect expected;
  };
  // Traced: a width of 1300 moved to x = 261 shrinks to 1440 - 261 = 1179. At x = 1300 only 140
  // points are left, so the minimum of 320 wins and the frame runs 180 points past the edge. A
  // frame from 1040 to 1840 covers 400 points of each screen, so the laptop takes it and cuts it
  // to 1440 - 1040 = 400. The minimum width does not hold for a full page: a screen 200 wide gives
  // width 0.
  const Case cases[] = {
      {"no screens leave the frame alone", {-5000, 9, 10, 10}, {}, {-5000, 9, 10, 10}},
      {"a frame right of the strip stays", {300, 100, 800, 600}, one, {300, 100, 800, 600}},
      {"left of the strip: x moves, width stays", {100, 100, 800, 600}, one, {261, 100, 800, 600}},
      {"moved right past the edge: width shrinks to the room left",
       {100, 100, 1300, 600}, one, {261, 100, 1179, 600}},
      {"width never below 320, even past the edge", {1300, 100, 500, 600}, one,
       {1300, 100, 320, 600}},
      {"taller than the screen", {300, 0, 800, 1000}, one, {300, 0, 800, 875}},
      {"below the screen", {300, -50, 800, 600}, one, {300, 0, 800, 600}},
      {"above the screen", {300, 500, 800, 600}, one, {300, 275, 800, 600}},
      // Never left off-screen, also when a single screen remains.
      {"one screen, frame on no screen: full page", {3000, 100, 800, 600}, one, leftPage},
      {"two screens, frame on no screen: full page of the first", {5000, 100, 800, 600}, two,
       leftPage},
      {"two screens, frame on the second", {1500, 100, 800, 600}, two, {1701, 100, 800, 600}},
      {"equal overlap: the earlier screen wins", {1040, 100, 800, 600}, two,
       {1040, 100, 400, 600}},
      {"a frame only touching a screen's edge is on no screen", {1440, 100, 800, 600}, one,
       leftPage},
      // A test screen shorter than its 25-point top strip has no visible height.
      {"a screen without height gives an empty page", {300, 100, 800, 600}, {{0, 0, 1440, 0}},
       {261, 0, 1179, 0}},
      {"a screen narrower than the strip gives an empty page", {3000, 100, 800, 600},
       {{0, 0, 200, 500}}, {261, 0, 0, 500}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SidebarWindows::fit(c.frame, c.screens), c.expected) << c.name;
  }
}

// `screen` shares the largest-overlap rule with `fit` but has no fallback, so a caller can tell a
// frame that is nowhere from one on the first screen. The frame from 1400 to 1500 has 40 points on
// the laptop and 60 on the monitor, which gives index 1.
TEST(SidebarWindowsGeometry, ScreenOfAFrameIsTheLargestOverlapAndNothingWithoutOne) {
  struct Case {
    const char* name;
    Rect frame;
    Screens screens;
    // Index 0 is a valid answer, so the result must be checked for presence and not for being
    // non-zero.
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"no screens", {0, 0, 10, 10}, {}, std::nullopt},
      {"one screen not touched (unlike fit)", {3000, 0, 10, 10}, one, std::nullopt},
      {"touching edges do not count", {1440, 0, 10, 10}, one, std::nullopt},
      {"on the first", {100, 100, 10, 10}, two, 0},
      {"mostly on the second", {1400, 100, 100, 10}, two, 1},
      {"equal overlap: lowest index", {1040, 100, 800, 600}, two, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SidebarWindows::screen(c.frame, c.screens), c.expected) << c.name;
  }
}

TEST(SidebarWindowsGeometry, ThePanelStandsInTheStripLeftOfItsPage) {
  EXPECT_EQ(SidebarWindows::fullPage(laptop), leftPage);
  EXPECT_EQ(SidebarWindows::fullPage(monitor), rightPage);
  // The panel is 257 wide and the strip 261, which leaves a gap of 4 points between panel and
  // page.
  EXPECT_EQ(SidebarWindows::sidebarFrame(leftPage), Rect(0, 0, 257, 875));
  // The panel hangs on the page and not on the screen: x = 500 - 261 = 239, while y and height are
  // copied from the page.
  EXPECT_EQ(SidebarWindows::sidebarFrame(Rect{500, 40, 700, 600}), Rect(239, 40, 257, 600));
}

// The tolerance is inclusive and holds for each of the four values by itself: being off by 2 in
// all of them is still no change, while 2.5 in a single one is.
TEST(SidebarWindowsGeometry, RefitIgnoresDifferencesOfTwoPointsOrLess) {
  struct Case {
    const char* name;
    Rect to;
    bool changes;
  };
  const Case cases[] = {
      {"exactly 2 in every value", {263, 2, 1181, 877}, false},
      {"exactly -2 in every value", {259, -2, 1177, 873}, false},
      {"2.5 in x", {263.5, 0, 1179, 875}, true},
      {"2.5 in height", {261, 0, 1179, 872.5}, true},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model({{"Default", leftPage, {}}});
    auto change = m.refit(1, c.to);
    EXPECT_EQ(change.has_value(), c.changes) << c.name;
    // An ignored refit leaves the stored frame untouched. Small differences are therefore measured
    // against the frame last accepted and cannot creep along step by step.
    EXPECT_EQ(m.window(1)->frame, c.changes ? c.to : leftPage) << c.name;
    if (c.changes) {
      EXPECT_EQ(*change, Change(Change::Fitted{1, c.to})) << c.name;
    }
  }
  SidebarWindows m;
  // An id that no window has is answered with no change, here on a model without any windows.
  EXPECT_EQ(m.refit(7, leftPage), std::nullopt);
}

// --- Windows and pages -------------------------------------------------------------

TEST(SidebarWindows, OpenedWindowsGetGrowingIdsAndTheNewestIsActive) {
  SidebarWindows m;
  EXPECT_EQ(m.open("Default", {10, 20, 30, 40}),
            Change(Change::Opened{1, "Default", {10, 20, 30, 40}}));  // not fitted
  m.open("Safari", leftPage);
  m.open("Default", rightPage);
  EXPECT_EQ(m.active(), 3);
  EXPECT_EQ(m.window(2)->profile, "Safari");
  // `window` takes an optional id, so the result of `active()` can be passed on directly even when
  // no window is active.
  EXPECT_EQ(m.window(std::nullopt), std::nullopt);
  EXPECT_EQ(m.window(9), std::nullopt);
  // Asserted and not just expected, because the next line indexes the second element.
  ASSERT_EQ(m.windows("Default").size(), 2u);
  EXPECT_EQ(m.windows("Default")[1].id, 3);

  // Closing the window with the highest id is the telling case: numbering by count or by highest
  // open id would hand out 3 again.
  m.close(3);
  EXPECT_EQ(m.open("Default", leftPage).as<Change::Opened>()->id, 4);  // never reused

  m.activate(1);
  EXPECT_EQ(m.active(), 1);
  // Activating an id that is gone must keep the current window active; otherwise `active()` would
  // name a window that does not exist.
  m.activate(3);  // gone
  EXPECT_EQ(m.active(), 1);
}

// The returned id names the window the page came from. No value has three meanings: the page was
// already there, it had no window before, or the target does not exist. A caller that must tell
// them apart has to look at `owner()`.
TEST(SidebarWindows, ShowMovesAPageAndNamesTheWindowItLeft) {
  // The pages are given out of order to show that `pages` returns them sorted and not in the order
  // they were shown.
  SidebarWindows m = model({{"Default", leftPage, {"b", "a"}}, {"Default", rightPage, {}}});
  EXPECT_EQ(m.pages(1), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m.show("a", 1), std::nullopt);  // already there
  EXPECT_EQ(m.show("a", 2), 1);
  EXPECT_EQ(m.show("c", 2), std::nullopt);  // new page
  EXPECT_EQ(m.show("b", 5), std::nullopt);  // no such window
  // The refused move to window 5 must leave the page with its old owner and not without one.
  EXPECT_EQ(m.owner().at("b"), 1);
  EXPECT_EQ(m.pages(2), (std::vector<std::string>{"a", "c"}));
}

TEST(SidebarWindows, ClosingAWindowHandsItsPagesToTheLastOtherWindowOfItsProfile) {
  // Windows 1 and 3 are Default around window 2; window 4 is Safari.
  auto fresh = [] {
    // The heir is the last other window of the same profile. With windows 1 and 3 both eligible
    // for window 2, a rule that took the first or the active window would give a different answer.
    return model({{"Default", leftPage, {"a"}},
                  {"Default", leftPage, {"b", "c"}},
                  {"Default", leftPage, {"d"}},
                  {"Safari", rightPage, {"s"}}});
  };

  SidebarWindows m = fresh();
  m.activate(2);
  EXPECT_EQ(m.close(2), Change(Change::Closed{2, 3}));
  // When the active window closes, activation goes to the heir that received its pages.
  EXPECT_EQ(m.active(), 3);
  EXPECT_EQ(m.pages(3), (std::vector<std::string>{"b", "c", "d"}));

  // Window 4 was opened last and so is active. Without an heir in its own profile, activation
  // falls to the last window of any profile, but the pages do not cross over.
  m = fresh();  // Safari has no other window: its pages are forgotten
  EXPECT_EQ(m.close(4), Change(Change::Closed{4, std::nullopt}));
  EXPECT_EQ(m.active(), 3);  // the last remaining window
  EXPECT_FALSE(m.owner().contains("s"));

  m = fresh();  // closing a window that is not active leaves the active one
  m.activate(1);
  m.close(3);
  EXPECT_EQ(m.active(), 1);

  m = model({{"Default", leftPage, {"a"}}});
  // `close` may remove the very last window, whereas `closed`, which reacts to a page going away,
  // keeps it.
  EXPECT_EQ(m.close(1), Change(Change::Closed{1, std::nullopt}));
  EXPECT_EQ(m.active(), std::nullopt);
  EXPECT_TRUE(m.windows().empty());
  EXPECT_EQ(m.close(1), std::nullopt);
}

// The window that loses the page closes if none of its other pages counts as live and another
// window exists. Owned pages that are not live do not hold it open; they are handed to the heir
// with the close.
TEST(SidebarWindows, AClosedPageClosesItsWindowOnlyWhenNoLivePageIsLeft) {
  struct Case {
    const char* name;
    std::vector<WindowPlan> setup;
    // An empty set and no set differ: with `Live{}` no page counts, so a window that still owns
    // \"b\" closes, and without a set the same window stays.
    std::optional<Live> live;  // nothing: every owned page counts
    std::optional<Change> expected;
  };
  const Case cases[] = {
      {"the only window stays", {{"Default", leftPage, {"a"}}}, Live{}, std::nullopt},
      {"a window left without pages closes",
       {{"Default", leftPage, {"x"}}, {"Default", rightPage, {"a"}}}, Live{"x"},
       Change::Closed{2, 1}},
      {"a window with another live page stays",
       {{"Default", leftPage, {"x"}}, {"Default", rightPage, {"a", "b"}}}, Live{"b"},
       std::nullopt},
      {"pages that are not live do not keep it",
       {{"Default", leftPage, {"x"}}, {"Default", rightPage, {"a", "b"}}}, Live{},
       Change::Closed{2, 1}},
      {"without a live set every owned page counts",
       {{"Default", leftPage, {"x"}}, {"Default", rightPage, {"a", "b"}}}, std::nullopt,
       std::nullopt},
      {"a page no window owns",
       {{"Default", leftPage, {"x"}}, {"Default", rightPage, {}}}, Live{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model(c.setup);
    // The page is forgotten whatever happens to the window. A window that never owned it is left
    // alone, even if it is empty, as in the last case.
    EXPECT_EQ(m.closed("a", c.live ? &*c.live : nullptr), c.expected) << c.name;
    EXPECT_FALSE(m.owner().contains("a")) << c.name;
  }
}

TEST(SidebarWindows, AClosedPageIsForgottenAsPlacedAndMoving) {
  SidebarWindows m = model({{"Default", leftPage, {"a"}}});
  m.pageFrame("a", {300, 10, 800, 600}, 0);
  // The last report in this test is 1 point away from this placement. Within the tolerance of 2 it
  // would pass for an echo, so it counts as a move only if the placement was dropped along with
  // the page.
  m.placed("a", leftPage);
  // The only window stays open when its page closes, which is why the page can be shown in window
  // 1 again.
  m.closed("a", nullptr);
  m.show("a", 1);
  EXPECT_TRUE(m.settle(10, one, nullptr).empty());  // the move went with the page
  // The placement went too: reporting it again is a move, not an echo.
  EXPECT_EQ(m.pageFrame("a", leftPage.offsetBy(1, 0), 11),
            Change(Change::Followed{1, leftPage.offsetBy(1, 0)}));
}

// The new window is set off by 30 points to the right and 30 down, then fitted: (300, 100) becomes
// (330, 70). It takes the profile of the given window and becomes active.
TEST(SidebarWindows, NewWindowOpensBesideTheGivenOneFittedToTheScreens) {
  SidebarWindows m = model({{"Safari", {300, 100, 800, 600}, {"a"}}});
  EXPECT_EQ(m.newWindow(1, one), Change(Change::Opened{2, "Safari", {330, 70, 800, 600}}));
  EXPECT_EQ(m.active(), 2);
  // From a window at the bottom right, the new one is pulled back onto the screen.
  m = model({{"Safari", {1000, 0, 440, 600}, {}}});
  // The offset frame is (1030, -30) with width 440. Fitting lifts y to 0 and cuts the width to
  // 1440 - 1030 = 410.
  EXPECT_EQ(m.newWindow(1, one), Change(Change::Opened{2, "Safari", {1030, 0, 410, 600}}));
  EXPECT_EQ(m.newWindow(9, one), std::nullopt);
}

// --- Activation ------------------------------------------------------------------

TEST(SidebarWindows, FocusMayNotActivateAnotherWindowWithinTheIntentOfAUse) {
  SidebarWindows m = model({{"Default", leftPage, {}}, {"Default", rightPage, {}}});
  EXPECT_TRUE(m.focusMayActivate(2, 0));  // nothing used yet
  // From here on, focus events for other windows are refused for 0.8 seconds, so a late one cannot
  // undo what was just chosen.
  m.used(1, 0);
  struct Case {
    sidebar::SidebarWindows::WindowID id;
    double now;
    bool expected;
  };
  // The used window itself may be activated at any time. For another one the end is exclusive:
  // refused at 0.79, allowed at exactly 0.8.
  const Case cases[] = {{1, 0.1, true}, {2, 0.79, false}, {2, 0.8, true}, {2, 2, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.focusMayActivate(c.id, c.now), c.expected) << c.id << " at " << c.now;
  }
}

TEST(SidebarWindows, ProfileInFrontOpensAWindowForAProfileWithoutOne) {
  struct Case {
    const char* name;
    std::optional<Rect> frame;
    Screens screens;
    Rect expected;
  };
  // Without a frame the first screen's full page is taken, and a missing screen list ends in the
  // zero rectangle and not in a failure. A given frame goes through the same fitting as elsewhere.
  const Case cases[] = {
      {"no frame, no screens: the zero rectangle", std::nullopt, {}, {}},
      {"no frame: the full page of the first screen", std::nullopt, two, leftPage},
      {"a frame is fitted", Rect{100, 100, 800, 600}, one, {261, 100, 800, 600}},
      {"a frame on no screen: full page", Rect{9000, 100, 800, 600}, one, leftPage},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model({{"Default", leftPage, {"a"}}});
    EXPECT_EQ(m.profileInFront("Safari", c.frame, c.screens, nullptr, 0),
              Change(Change::Opened{2, "Safari", c.expected}))
        << c.name;
    EXPECT_EQ(m.active(), 2) << c.name;
  }
}

TEST(SidebarWindows, ProfileInFrontPicksTheWindowUnderTheBrowsersFrontWindow) {
  // Windows 1 and 3 are Default, side by side on the laptop; 2 is Safari.
  const Rect left{261, 0, 500, 875};
  const Rect right{900, 0, 540, 875};
  struct Case {
    const char* name;
    std::optional<Rect> frame;
    std::optional<SidebarWindows::WindowID> activeBefore;
    SidebarWindows::WindowID target;
  };
  // The front window from 700 to 1200 covers 61 points of window 1, which ends at 761, and 300 of
  // window 3, which begins at 900. Cut to end at 961 it covers 61 of each, and the earlier window
  // wins. The Safari window spans the whole page area, yet it does not compete, because only
  // windows of the asked profile do.
  const Case cases[] = {
      {"largest overlap", Rect{700, 0, 500, 875}, 2, 3},
      {"equal overlap: the earlier window", Rect{700, 0, 261, 875}, 2, 1},
      {"no frame: the active window of the profile", std::nullopt, 1, 1},
      {"no frame, another profile active: the profile's last window", std::nullopt, 2, 3},
      {"a frame over none of them: as without a frame", Rect{1440, 0, 500, 500}, 1, 1},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model(
        {{"Default", left, {"a"}}, {"Safari", leftPage, {"s"}}, {"Default", right, {"b"}}});
    // After `model` the last window is active, so the cases that start from window 1 or 2 must
    // activate it first.
    if (c.activeBefore) m.activate(*c.activeBefore);
    // Both targets own a page, so nothing is refitted.
    EXPECT_EQ(m.profileInFront("Default", c.frame, one, nullptr, 0), std::nullopt) << c.name;
    EXPECT_EQ(m.active(), c.target) << c.name;
  }
}

TEST(SidebarWindows, ProfileInFrontWaitsOutTheIntentOfAnExplicitUse) {
  SidebarWindows m = model({{"Default", leftPage, {"a"}}, {"Safari", leftPage, {"s"}}});
  // An explicit use outranks the browser's front window for the same 0.8 seconds as it outranks
  // focus.
  m.used(2, 0);
  EXPECT_EQ(m.profileInFront("Default", std::nullopt, one, nullptr, 0.79), std::nullopt);
  EXPECT_EQ(m.active(), 2);
  m.profileInFront("Default", std::nullopt, one, nullptr, 0.8);
  EXPECT_EQ(m.active(), 1);
  // A window that has no page yet is not refitted while the intent holds either.
  m = model({{"Default", leftPage, {}}, {"Safari", leftPage, {"s"}}});
  m.used(2, 100);
  // Half a second after the use the whole call has no effect. Without the hold, the frame would be
  // fitted to x = 261 with a size of 500 by 500, so the unchanged frame below shows that the refit
  // is held back too.
  EXPECT_EQ(m.profileInFront("Default", Rect{0, 0, 500, 500}, one, nullptr, 100.5), std::nullopt);
  EXPECT_EQ(m.window(1)->frame, leftPage);
}

// A window that has no live page has nothing that fixes its place, so it takes that of the
// browser's front window. With one live page, its own frame stands.
TEST(SidebarWindows, ProfileInFrontFitsAWindowWithoutPagesToTheFrontWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    std::optional<Live> live;
    Rect windowFrame;
    Rect frontFrame;
    std::optional<Change> expected;
  };
  const Rect front{300, 100, 800, 600};
  const Case cases[] = {
      {"no page: the window takes the fitted frame", {}, std::nullopt, leftPage, front,
       Change::Fitted{1, front}},
      {"the front frame needs fitting", {}, std::nullopt, leftPage, {100, 100, 800, 600},
       Change::Fitted{1, {261, 100, 800, 600}}},
      {"only pages that are not live: as without pages", {"a"}, Live{}, leftPage, front,
       Change::Fitted{1, front}},
      {"a live page: nothing, whatever the frame", {"a"}, Live{"a"}, leftPage, front,
       std::nullopt},
      {"already there, within 2 points", {}, std::nullopt, front.offsetBy(2, -2), front,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model({{"Default", c.windowFrame, c.pages}, {"Safari", leftPage, {}}});
    EXPECT_EQ(m.profileInFront("Default", c.frontFrame, one, c.live ? &*c.live : nullptr, 0),
              c.expected)
        << c.name;
    // The Safari window was opened last and was active before the call. Switching windows yields
    // no Change, so it has to be checked separately, also where nothing was refitted.
    EXPECT_EQ(m.active(), 1) << c.name;
  }
}

// --- Moves and settling ------------------------------------------------------------

TEST(SidebarWindows, AReportOfOurOwnPlacementIsNoMove) {
  SidebarWindows m = model({{"Default", leftPage, {"a"}}});
  const Rect placed{300, 100, 800, 600};
  m.placed("a", placed);
  // An echo does not use the placement up, so any number of reports within 2 points of it are
  // ignored.
  EXPECT_EQ(m.pageFrame("a", placed.offsetBy(2, 2), 0), std::nullopt);  // within 2 points
  EXPECT_EQ(m.pageFrame("a", placed, 0.1), std::nullopt);                // still an echo
  EXPECT_TRUE(m.settle(5, one, nullptr).empty());                         // nothing recorded
  EXPECT_EQ(m.window(1)->frame, leftPage);

  // A real move ends the placement's protection. The old placed frame, reported again afterwards,
  // is a move like any other and the window follows it.
  const Rect moved{400, 100, 800, 600};
  EXPECT_EQ(m.pageFrame("a", moved, 1), Change(Change::Followed{1, moved}));
  // The first differing report forgot the placement.
  EXPECT_EQ(m.pageFrame("a", placed, 1.1), Change(Change::Followed{1, placed}));
}

TEST(SidebarWindows, AReportForAPageWithoutWindowStillForgetsThePlacement) {
  const Rect frame{100, 0, 800, 600};
  SidebarWindows m = model({{"Default", frame, {}}});
  // Placements are kept by page and do not need a window, so a page can be placed before it is
  // shown in one.
  m.placed("a", leftPage);
  // There is no window to move, hence no change, but the differing report still cancels the
  // placement. Otherwise the report of `leftPage` further down would be swallowed as an echo.
  EXPECT_EQ(m.pageFrame("a", rightPage, 0), std::nullopt);
  m.show("a", 1);
  EXPECT_EQ(m.pageFrame("a", leftPage, 1), Change(Change::Followed{1, leftPage}));
}

TEST(SidebarWindows, AReportOfTheWindowsOwnFrameIsStillSettled) {
  const Rect frame{100, 0, 800, 600};  // inside the panel's strip
  SidebarWindows m = model({{"Default", frame, {"a"}}});
  // The window is there already, so there is nothing to follow. The move must be remembered all
  // the same, or the page would stay in the strip: settling then takes x from 100 to 261.
  EXPECT_EQ(m.pageFrame("a", frame, 0), std::nullopt);
  EXPECT_EQ(m.settle(0.3, one, nullptr), (Changes{Change::Fitted{1, {261, 0, 800, 600}}}));
}

TEST(SidebarWindows, SettleWaitsUntilAMoveHasRested) {
  SidebarWindows m = model({{"Default", leftPage, {"a"}}});
  const Rect moved{100, 0, 800, 600};  // needs fitting
  m.pageFrame("a", moved, 10);
  // A move counts as at rest once 0.3 seconds have passed since its last report: 0.29 is too
  // early, 0.3 is enough.
  EXPECT_TRUE(m.settle(10.29, one, nullptr).empty());
  EXPECT_EQ(m.settle(10.3, one, nullptr), (Changes{Change::Fitted{1, {261, 0, 800, 600}}}));
  EXPECT_TRUE(m.settle(20, one, nullptr).empty());  // handled once

  m.pageFrame("a", moved, 30);
  // Forgets moves that are still waiting, so they are not acted on however late `settle` is
  // called.
  m.dropMoves();
  EXPECT_TRUE(m.settle(40, one, nullptr).empty());
}

// One table for what settling decides once a page was moved to a frame: it
// joins a window under its centre, splits off across screens, or is fitted.
TEST(SidebarWindows, SettleJoinsSplitsOrFitsAMovedPage) {
  // Lies inside `rightPage` and right of the monitor's strip, so it needs no fitting. Whatever
  // changes in those cases comes from joining or splitting alone.
  const Rect onMonitor{1800, 100, 800, 600};  // centre (2200, 400)
  struct Case {
    const char* name;
    std::vector<WindowPlan> setup;
    std::optional<Live> live;
    Screens screens;
    Rect to;
    Changes expected;
    std::optional<SidebarWindows::WindowID> active;
  };
  // The order of the changes is part of the result. A join comes first, then the fate of the
  // window left behind. A split first sends the old window back to where the drag began, then
  // opens the new window, and only then lets the page join it, so each change refers to a window
  // already announced. Splitting needs both a different screen and a second live page in the
  // window.
  const Case cases[] = {
      {"dropped on another window of its profile: joins, the emptied window closes",
       {{"Default", leftPage, {"a"}}, {"Default", rightPage, {"b"}}}, std::nullopt, two, onMonitor,
       {Change::Joined{"a", 2}, Change::Closed{1, 2}}, 2},
      {"the window left keeps a live page: it goes back to it",
       {{"Default", leftPage, {"a", "c"}}, {"Default", rightPage, {"b"}}}, Live{"a", "c"}, two,
       onMonitor, {Change::Joined{"a", 2}, Change::Followed{1, leftPage}}, 2},
      {"the window left keeps only pages that are not live: it closes into its heir",
       {{"Default", leftPage, {"a", "c"}}, {"Default", rightPage, {"b"}}}, Live{"a", "b"}, two,
       onMonitor, {Change::Joined{"a", 2}, Change::Closed{1, 2}}, 2},
      {"a window of another profile under the centre is no target",
       {{"Default", leftPage, {"a"}}, {"Safari", rightPage, {"b"}}}, std::nullopt, two, onMonitor,
       {}, 1},
      {"to another screen from a window with two live pages: splits off",
       {{"Default", leftPage, {"a", "c"}}}, std::nullopt, two, {1500, 100, 800, 600},
       {Change::Followed{1, leftPage}, Change::Opened{2, "Default", {1701, 100, 800, 600}},
        Change::Joined{"a", 2}},
       2},
      {"to another screen from a window with one page: only fitted",
       {{"Default", leftPage, {"a"}}}, std::nullopt, two, {1500, 100, 800, 600},
       {Change::Fitted{1, {1701, 100, 800, 600}}}, 1},
      {"to another screen, needing no fit: nothing",
       {{"Default", leftPage, {"a"}}}, std::nullopt, two, onMonitor, {}, 1},
      {"two pages but only one live: no split",
       {{"Default", leftPage, {"a", "c"}}}, Live{"a"}, two, onMonitor, {}, 1},
      {"within one screen with two pages: the window moves",
       {{"Default", leftPage, {"a", "c"}}}, std::nullopt, one, {100, 0, 800, 600},
       {Change::Fitted{1, {261, 0, 800, 600}}}, 1},
      {"off every screen: full page of the first",
       {{"Default", leftPage, {"a"}}}, std::nullopt, one, {5000, 0, 800, 600},
       {Change::Fitted{1, leftPage}}, 1},
      // The window's screen was unplugged: its start lies on no screen now.
      {"from a screen that is gone, with two pages: splits off onto the one left",
       {{"Default", rightPage, {"a", "c"}}}, std::nullopt, one, {300, 0, 800, 600},
       {Change::Followed{1, rightPage}, Change::Opened{2, "Default", {300, 0, 800, 600}},
        Change::Joined{"a", 2}},
       2},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model(c.setup);
    // Window 1 has to be active beforehand, so that an expected 2 shows that settling itself
    // brought the other window forward.
    m.activate(1);
    const Live* live = c.live ? &*c.live : nullptr;
    // This already moves window 1 along with the page. A result that has it follow back to
    // `leftPage` therefore relies on the start remembered here.
    m.pageFrame("a", c.to, 0);
    EXPECT_EQ(m.settle(0.3, c.screens, live), c.expected) << c.name;
    EXPECT_EQ(m.active(), c.active) << c.name;
  }
}

TEST(SidebarWindows, APageDraggedAcrossScreensInManyStepsSplitsFromWhereItStarted) {
  SidebarWindows m = model({{"Default", leftPage, {"a", "b"}}});
  // The window follows every step of the drag.
  const Rect steps[] = {{600, 0, 800, 600}, {1200, 0, 800, 600}, {1900, 50, 800, 600}};
  double now = 0;
  for (const Rect& step : steps) {
    EXPECT_EQ(m.pageFrame("a", step, now), Change(Change::Followed{1, step}));
    EXPECT_TRUE(m.settle(now + 0.1, two, nullptr).empty());  // not yet at rest
    // Steps are 0.2 seconds apart and each report restarts the 0.3 seconds of rest, so the drag is
    // handled once, as a whole.
    now += 0.2;
  }
  EXPECT_EQ(m.settle(5, two, nullptr),
            (Changes{Change::Followed{1, leftPage},
                     Change::Opened{2, "Default", {1900, 50, 800, 600}}, Change::Joined{"a", 2}}));
  EXPECT_EQ(m.window(1)->frame, leftPage);
  EXPECT_EQ(m.pages(1), std::vector<std::string>{"b"});
  EXPECT_EQ(m.pages(2), std::vector<std::string>{"a"});

  // Dragged back onto the first window, it joins it again and its window closes.
  m.pageFrame("a", {500, 100, 800, 600}, 10);
  EXPECT_EQ(m.settle(10.3, two, nullptr),
            (Changes{Change::Joined{"a", 1}, Change::Closed{2, 1}}));
  EXPECT_EQ(m.pages(1), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m.active(), 1);
}

TEST(SidebarWindows, AWindowWhoseScreenIsGoneIsRefittedOntoTheFirstScreen) {
  SidebarWindows m = model({{"Default", leftPage, {"a"}}, {"Default", rightPage, {"b"}}});
  // Refitting changes the model, so the loop runs over a copy of the list.
  const std::vector<SidebarWindows::Window> windows = m.windows();
  for (const SidebarWindows::Window& w : windows) {
    // Window 2 starts at x = 1701, past the laptop's right edge at 1440. It is on no screen and
    // gets the full page, while window 1 already fits and yields no change.
    Rect fitted = SidebarWindows::fit(w.frame, one);
    auto change = m.refit(w.id, fitted);
    if (w.id == 1) {
      EXPECT_EQ(change, std::nullopt);
    } else {
      EXPECT_EQ(change, Change(Change::Fitted{2, leftPage}));
    }
  }
}

// --- Profiles going away -------------------------------------------------------------

TEST(SidebarWindows, AGoneProfilesWindowsCloseButNeverTheLastWindow) {
  SidebarWindows m = model({{"Default", leftPage, {"a"}},
                            {"chrome-x", leftPage, {"b"}},
                            {"chrome-x", rightPage, {"c"}}});
  // Windows close one after the other in order, each with its own heir: window 2 hands its page to
  // 3, and when 3 closes no window of the profile is left, so both pages are forgotten.
  EXPECT_EQ(m.profileGone("chrome-x"),
            (Changes{Change::Closed{2, 3}, Change::Closed{3, std::nullopt}}));
  EXPECT_EQ(m.pages(1), std::vector<std::string>{"a"});

  m = model({{"chrome-x", leftPage, {"b"}}, {"chrome-x", rightPage, {"c"}}});
  // Window 2 is the last one of all at that point, so it stays with both pages although its
  // profile is gone.
  EXPECT_EQ(m.profileGone("chrome-x"), (Changes{Change::Closed{1, 2}}));
  EXPECT_EQ(m.pages(2), (std::vector<std::string>{"b", "c"}));
}

TEST(SidebarWindows, DropStaleClosesWindowsOfUnkeptProfilesWithoutLivePages) {
  struct Case {
    const char* name;
    std::set<std::string> keep;
    Live live;
    Changes expected;
  };
  // A window goes only if its profile is not kept and none of its pages is live. Each profile has
  // one window here, so none has an heir. In the last case window 3 is just as stale but stays, as
  // the last one.
  const Case cases[] = {
      {"kept profiles stay", {"Default", "chrome-x", "chrome-y"}, {}, {}},
      {"a live page keeps a window", {"Default"}, {"c"},
       {Change::Closed{2, std::nullopt}}},
      {"every window stale: all but the last close", {}, {},
       {Change::Closed{1, std::nullopt}, Change::Closed{2, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SidebarWindows m = model({{"Default", leftPage, {"a"}},
                              {"chrome-x", leftPage, {"b"}},
                              {"chrome-y", rightPage, {"c"}}});
    EXPECT_EQ(m.dropStale(c.keep, &c.live), c.expected) << c.name;
  }
}

// --- The changes' text ---------------------------------------------------------------

TEST(SidebarWindows, ChangesDescribeThemselvesForTheLog) {
  struct Case {
    Change change;
    const char* expected;
  };
  // Numbers carry at least one decimal, strings are quoted with quotes and line breaks escaped,
  // and an optional id is written as Optional(1) or nil. A key with a line break in it thus stays
  // on one log line.
  const Case cases[] = {
      {Change::Fitted{1, leftPage}, "fitted(id: 1, frame: (261.0, 0.0, 1179.0, 875.0))"},
      {Change::Followed{3, {-30.5, 0.25, 800, 600}},
       "followed(id: 3, frame: (-30.5, 0.25, 800.0, 600.0))"},
      {Change::Opened{2, "Default", {1, 2, 3, 4}},
       "opened(id: 2, profile: \"Default\", frame: (1.0, 2.0, 3.0, 4.0))"},
      {Change::Joined{"A\"B\n", 2}, "joined(key: \"A\\\"B\\n\", id: 2)"},
      {Change::Closed{2, 1}, "closed(id: 2, into: Optional(1))"},
      {Change::Closed{2, std::nullopt}, "closed(id: 2, into: nil)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.change.description(), c.expected);
}
