/*
 * Checks how resting the pointer at a hidden panel's edge reveals the panel, and how moving away
 * hides it again. A pointer position first goes through mouseX, which reduces it to one x value or
 * to farAway. That x then goes to update with the edge and a time in seconds, and the trigger
 * keeps the running rest and the revealed state between calls. Times are written out or come from
 * a manual clock, so no test really waits. The last test joins these steps with the choice of
 * screen and the visibility flags.
 */
#include "SidebarCore/EdgeTrigger.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Base/Clock.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "SidebarCore/Visibility.hpp"

using base::Point;
using base::Rect;
using sidebar::EdgeTrigger;
using sidebar::SidebarWindows;

namespace {

// Rectangles are x, y, width and height with y growing upwards, so this screen's top is at 875.
const Rect laptop{0, 0, 1440, 875};
// A page reaching the top of the screen, its panel's place starting at x 139.
const Rect page{400, 100, 800, 775};
// The page starts at 400, and the gap and the sidebar's width together take 261, which leaves 139.
const double edge = page.minX() - SidebarWindows::gap - SidebarWindows::sidebarWidth;
const double far = EdgeTrigger::farAway;

}  // namespace

TEST(EdgeTrigger, MouseXSnapsToTheEdgeAndIgnoresPointsOffTheScreenOrPage) {
  // The table below is written for an edge at 139. If the gap or the width changes, this stops the
  // test before every row fails for the same reason.
  ASSERT_EQ(edge, 139);
  struct Case {
    const char* name;
    Point mouse;
    std::optional<Rect> screen;
    double expected;
  };
  // Every ordered comparison with NaN is false, so a range check written the wrong way round would
  // let it through as a position.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // From 8 points left of the edge to 6 points right, both included, x becomes the edge itself.
  // Further left counts as far away, while further right passes unchanged. The screen's right side
  // is exclusive, but its top and the page's bottom are inclusive.
  const Case cases[] = {
      {"no screen", {139, 300}, std::nullopt, far},
      {"at the edge", {139, 300}, laptop, edge},
      {"8 points left: snapped", {131, 300}, laptop, edge},
      {"8.5 points left", {130.5, 300}, laptop, far},
      {"6 points right: snapped", {145, 300}, laptop, edge},
      {"6.5 points right: as it is", {145.5, 300}, laptop, 145.5},
      {"on the screen's right edge", {1440, 300}, laptop, far},
      {"just inside the right edge", {1439.5, 300}, laptop, 1439.5},
      {"on the screen's top edge", {139, 875}, laptop, edge},
      {"above the screen", {139, 875.5}, laptop, far},
      {"below the page", {139, 99.5}, laptop, far},
      {"on the page's bottom edge", {139, 100}, laptop, edge},
      {"a pointer position that is not a number", {nan, 300}, laptop, far},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EdgeTrigger::mouseX(c.mouse, edge, page, c.screen), c.expected) << c.name;
  }
}

TEST(EdgeTrigger, RestingAtTheEdgeForTheDwellReveals) {
  base::ManualClock clock;
  EdgeTrigger trigger(SidebarWindows::sidebarWidth);
  // The first update at the edge only starts the rest, so it cannot reveal anything yet.
  EXPECT_FALSE(trigger.update(edge, edge, clock.monotonic()));
  clock.advance(0.15);
  EXPECT_TRUE(trigger.update(edge + 1, edge, clock.monotonic()));  // 1 point right still counts
  EXPECT_TRUE(trigger.revealed());
}

TEST(EdgeTrigger, LeavingTheEdgeStartsTheDwellAgain) {
  struct Step {
    double at;
    double x;
    bool revealed;
  };
  // The rest begun at 0.0 would be long enough by 0.5, so the false there shows that leaving at
  // 0.1 ended it. The new rest counts from 0.5: 0.6 is 0.1 s in, and 0.65 reaches 0.15 s.
  const std::vector<Step> steps = {
      {0.0, edge, false},
      {0.1, edge + 1.5, false},  // more than 1 point right: the rest ends
      {0.5, edge, false},        // a new rest begins
      {0.6, edge, false},
      {0.65, edge, true},
  };
  EdgeTrigger trigger(SidebarWindows::sidebarWidth);
  for (const Step& s : steps) {
    EXPECT_EQ(trigger.update(s.x, edge, s.at), s.revealed) << "at " << s.at;
  }
}

TEST(EdgeTrigger, PollingThirtyTimesASecondRevealsOnTheFirstPollAfterTheDwell) {
  base::ManualClock clock;
  EdgeTrigger trigger(SidebarWindows::sidebarWidth);
  int polls = 0;
  while (!trigger.update(edge, edge, clock.monotonic())) {
    ++polls;
    // Ends the loop after about one simulated second if the trigger never reveals, instead of
    // hanging.
    ASSERT_LT(polls, 30);
    clock.advance(1.0 / 30);
  }
  EXPECT_EQ(polls, 5);  // 4/30 s is short of 0.15 s, 5/30 s is past it
}

TEST(EdgeTrigger, ARevealedPanelHidesOncePastTheExitLine) {
  struct Case {
    const char* name;
    double x;
    bool stays;
  };
  const Case cases[] = {
      {"over the panel", edge + 100, true},
      {"exactly on the exit line (257 + 40)", edge + 297, true},
      {"just beyond it", edge + 297.5, false},
      {"off the screen or the page", far, false},
  };
  for (const Case& c : cases) {
    // Each case needs its own trigger, because the case before leaves its state behind. Two
    // updates 0.2 s apart bring it to the revealed state.
    EdgeTrigger trigger(SidebarWindows::sidebarWidth);
    trigger.update(edge, edge, 0);
    ASSERT_TRUE(trigger.update(edge, edge, 0.2));
    EXPECT_EQ(trigger.update(c.x, edge, 0.3), c.stays) << c.name;
    EXPECT_EQ(trigger.revealed(), c.stays) << c.name;
    // Hidden again, the next reveal needs a whole new rest.
    if (!c.stays) {
      EXPECT_FALSE(trigger.update(edge, edge, 0.4)) << c.name;
    }
  }
}

TEST(EdgeTrigger, ResetForgetsTheRevealAndTheRest) {
  EdgeTrigger trigger(SidebarWindows::sidebarWidth);
  trigger.update(edge, edge, 0);
  trigger.reset();
  // Without the reset the rest would have lasted 0.15 s here and revealed. Instead this call
  // starts a new one, which is complete at 0.3.
  EXPECT_FALSE(trigger.update(edge, edge, 0.15));
  EXPECT_TRUE(trigger.update(edge, edge, 0.3));
  trigger.reset();
  EXPECT_FALSE(trigger.revealed());
}

TEST(EdgeTrigger, DwellExitDistanceAndWidthCanBeChanged) {
  EdgeTrigger trigger(100);
  trigger.dwell = 0.5;
  trigger.exitDistance = 10;
  trigger.update(edge, edge, 0);
  EXPECT_FALSE(trigger.update(edge, edge, 0.4));
  EXPECT_TRUE(trigger.update(edge, edge, 0.5));
  // With a width of 100 and an exit distance of 10 the exit line lies at edge + 110. That point
  // still counts as inside, and 111 does not.
  EXPECT_TRUE(trigger.update(edge + 110, edge, 0.6));
  EXPECT_FALSE(trigger.update(edge + 111, edge, 0.7));
}

// The controller's poll of a hidden panel: screen of the page, trigger x,
// update, and the reveal flag of the window's visibility.
TEST(EdgeTrigger, AHiddenPanelShowsWhileThePointerRestsAtItsEdgeAndGoesWhenItLeaves) {
  // The second screen adjoins the first on the right, so the page's screen has to be picked from
  // two.
  const std::vector<Rect> screens{laptop, {1440, 0, 1920, 1055}};
  sidebar::Visibility visibility;
  // Hidden by hand, the panel can show here only through edgeReveal.
  visibility.manuallyHidden = true;
  EdgeTrigger trigger(SidebarWindows::sidebarWidth);
  base::ManualClock clock;

  auto poll = [&](Point pointer) {
    std::optional<Rect> screen;
    if (auto index = SidebarWindows::screen(page, screens)) screen = screens[*index];
    double x = EdgeTrigger::mouseX(pointer, edge, page, screen);
    visibility.edgeReveal = trigger.update(x, edge, clock.monotonic());
    // The clock moves after the update, so successive polls see times 1/30 s apart.
    clock.advance(1.0 / 30);
    return visibility.shown();
  };

  EXPECT_FALSE(poll({600, 300}));  // over the page
  bool shown = false;
  // 141 is 2 points right of the edge, more than the 1 point update tolerates. It counts as
  // resting only because mouseX snaps it to 139 first. The sixth poll comes 5/30 s after the
  // first, past the dwell of 0.15 s.
  for (int i = 0; i < 6 && !shown; ++i) shown = poll({141, 300});  // within the band
  EXPECT_TRUE(shown);
  // 430 is edge + 291, still inside the exit line at edge + 297, or 436.
  EXPECT_TRUE(poll({430, 300}));   // over the revealed panel and a little beyond
  EXPECT_FALSE(poll({437, 300}));  // past edge + 297
  EXPECT_FALSE(poll({141, 300}));  // back at the edge: a new rest
}
