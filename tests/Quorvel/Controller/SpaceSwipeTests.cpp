// The Space swipe: which gestures swipe and which scroll the list, when a
// swipe commits, where it leads at the ends, the inertia that follows, and
// event streams that make no sense. Time is virtual; each gesture ends with
// the event X11's gesture tracking adds once the fingers rest (no delta).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Controller/SpaceSwipe.hpp"
#include "Quorvel/ViewSupport.hpp"

namespace {

using testsupport::swipeOf;

using app::SpaceSwipe;
using Phase = platform::ScrollEvent::Phase;

constexpr double panelHeight = 875;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Step {
  double dx = 0;
  double dy = 0;
};

class SpaceSwipeTest : public ::testing::Test {
 protected:
  // Spaces 0, 2 and 3 are the current profile's; 1 belongs to another.
  SpaceSwipeTest() {
    state = viewsupport::stateWith({viewsupport::space("S0", "Mail"), viewsupport::space("S1", "Elsewhere", "Other"),
                                    viewsupport::space("S2", "Work"), viewsupport::space("S3", "Home")});
  }

  platform::ScrollEvent event(Step step, Phase phase, double y) const {
    return platform::ScrollEvent{.location = {100, y}, .dx = step.dx, .dy = step.dy, .precise = true, .phase = phase};
  }
  // A gesture of these steps at height `y` of the panel, then its end; what
  // each event was answered, and the largest offset seen on the way.
  std::vector<bool> gesture(const std::vector<Step>& steps, double y = 300, Phase end = Phase::ended) {
    std::vector<bool> taken;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      taken.push_back(swipe.handle(event(steps[i], i == 0 ? Phase::began : Phase::changed, y), panelHeight, state));
      widest = std::max(widest, std::abs(state->swipeOffset()));
    }
    taken.push_back(swipe.handle(event({}, end, y), panelHeight, state));
    return taken;
  }
  void settle() { loop.advance(1); }

  base::ManualRunLoop loop;
  std::shared_ptr<sidebar::SidebarState> state;
  // Stands in for the controller, which opens the Library for the state.
  SpaceSwipe swipe{loop, false, [](sidebar::SidebarState& s) { s.setLibraryOpen(true); }};
  double widest = 0;
};

TEST_F(SpaceSwipeTest, WhatAGestureDoes) {
  struct Case {
    const char* name;
    int from;  // the current Space
    std::vector<Step> steps;
    double y = 300;
    bool swipes = true;  // its events are taken from the views
    int to = 0;          // the current Space afterwards
    bool library = false;
    bool drafting = false;
  };
  const std::vector<Case> cases{
      {"90 points left: the next Space of the profile", 0, {{-20}, {-20}, {-20}, {-20}, {-5}, {-5}}, 300, true, 2},
      {"80 points left and a slow release: back", 0, {{-20}, {-20}, {-20}, {-15}, {-5}}, 300, true, 0},
      {"a short fast flick", 2, {{-3}, {-3}, {-3}, {-9}}, 300, true, 3},
      {"right: the previous Space", 2, {{30}, {30}, {30}}, 300, true, 0},
      {"right on the first Space: the Library", 0, {{30}, {30}, {30}}, 300, true, 0, true},
      {"left on the last Space: the new-Space form", 3, {{-30}, {-30}, {-30}}, 300, true, 3, false, true},
      {"within the bottom bar: never a swipe", 0, {{-30}, {-30}, {-30}}, panelHeight - 49, false, 0},
      {"just above the bottom bar", 0, {{-30}, {-30}, {-30}}, panelHeight - 50, true, 2},
      {"mostly vertical: the list scrolls", 0, {{-10, 7}, {-10, 7}, {-30, 20}}, 300, false, 0},
      {"undecided under 6 points", 0, {{-3}, {-2}}, 300, false, 0},
  };
  for (const Case& c : cases) {
    state->setSpaceIndex(c.from);
    state->setLibraryOpen(false);
    state->setDrafting(false);
    std::vector<bool> taken = gesture(c.steps, c.y);
    settle();
    // The first events of a swipe go to the views until it is decided.
    EXPECT_EQ(taken.back(), c.swipes) << c.name;
    EXPECT_EQ(state->spaceIndex(), c.to) << c.name;
    EXPECT_EQ(state->libraryOpen(), c.library) << c.name;
    EXPECT_EQ(state->drafting(), c.drafting) << c.name;
    EXPECT_EQ(state->swipeOffset(), 0) << c.name;
    EXPECT_FALSE(state->swipeLeaving()) << c.name;
    EXPECT_FALSE(swipe.swiping()) << c.name;
  }
}

TEST_F(SpaceSwipeTest, ThePagesFollowTheFingersWithinOnePageAndSlideOutOnACommit) {
  gesture({{-30}, {-15}, {-5}});
  EXPECT_EQ(widest, 50);
  settle();
  widest = 0;
  gesture({{-100}, {-100}, {-100}, {-100}});
  EXPECT_EQ(widest, SpaceSwipe::pageWidth) << "held at a page";
  settle();
  EXPECT_EQ(state->spaceIndex(), 2);

  gesture({{-40}, {-40}, {-40}});
  EXPECT_TRUE(swipe.swiping());
  EXPECT_TRUE(state->swipeLeaving());
  loop.advance(SpaceSwipe::moveDuration / 2);
  EXPECT_LT(state->swipeOffset(), -120 - (SpaceSwipe::pageWidth - 120) / 2) << "ease-out: past halfway at half time";
  EXPECT_EQ(state->spaceIndex(), 2) << "switched only once the page is out";
  loop.advance(SpaceSwipe::moveDuration);
  EXPECT_EQ(state->spaceIndex(), 3);
  EXPECT_EQ(state->swipeOffset(), 0);
  EXPECT_FALSE(swipe.swiping());
}

TEST_F(SpaceSwipeTest, WithNoSpaceToGoToThePagesBarelyMoveAndNeverCommit) {
  state = viewsupport::stateWith({});
  gesture({{-100}, {-100}, {-100}});
  EXPECT_EQ(widest, 45) << "damped to 0.15";
  settle();
  EXPECT_FALSE(state->drafting());
  EXPECT_EQ(state->swipeOffset(), 0);
}

TEST_F(SpaceSwipeTest, EventsWhileTheLastAnimationRunsGoWhereTheGestureWent) {
  gesture({{-40}, {-40}, {-40}});
  ASSERT_TRUE(swipe.swiping());
  EXPECT_TRUE(swipe.handle(event({-50}, Phase::began, 300), panelHeight, state)) << "a swipe's events are swallowed";
  settle();
  EXPECT_EQ(state->spaceIndex(), 2) << "that gesture started nothing";
}

TEST_F(SpaceSwipeTest, InertiaAfterASwipeIsSwallowedAndAfterAScrollReachesTheList) {
  platform::ScrollEvent inertia{.location = {100, 300}, .dx = -12, .precise = true, .momentum = true};
  gesture({{-40}, {-40}, {-40}});
  settle();
  EXPECT_TRUE(swipe.handle(inertia, panelHeight, state));
  EXPECT_EQ(state->spaceIndex(), 2);

  gesture({{0, 20}, {0, 20}});
  settle();
  EXPECT_FALSE(swipe.handle(inertia, panelHeight, state));
  platform::ScrollEvent wheel{.location = {100, 300}, .dx = -1};
  EXPECT_FALSE(swipe.handle(wheel, panelHeight, state)) << "a wheel never swipes";
}

TEST_F(SpaceSwipeTest, NothingIsTakenWhileTheNewSpaceFormOrTheLibraryIsOpen) {
  for (bool library : {false, true}) {
    state->setDrafting(!library);
    state->setLibraryOpen(library);
    std::vector<bool> taken = gesture({{-40}, {-40}, {-40}});
    settle();
    EXPECT_EQ(taken, std::vector<bool>(4, false)) << (library ? "Library" : "new-Space form");
    EXPECT_EQ(state->spaceIndex(), 0);
  }
}

TEST_F(SpaceSwipeTest, BrokenDeltasKeepTheOffsetWithinAPageAndAGestureCommitsOnce) {
  gesture({{-10}, {nan, nan}, {1e308}, {-1e308}, {-inf}, {-1e308}});
  EXPECT_EQ(widest, SpaceSwipe::pageWidth);
  EXPECT_TRUE(std::isfinite(state->swipeOffset()));
  settle();
  EXPECT_EQ(state->spaceIndex(), 2);
  // A second end, and steps of no gesture, with nothing in between.
  EXPECT_TRUE(swipe.handle(event({-90}, Phase::ended, 300), panelHeight, state));
  EXPECT_TRUE(swipe.handle(event({-90}, Phase::changed, 300), panelHeight, state));
  settle();
  EXPECT_EQ(state->spaceIndex(), 2);
  EXPECT_EQ(state->swipeOffset(), 0);
}

// Through the panel: a swipe's events never reach the list, and the panel's
// Space changes.
TEST(AppSwipeTest, TwoFingersSwipedOverAPanelChangeItsSpace) {
  testsupport::AppHarness harness;
  harness.writeSaved(testsupport::stateWithSpaces({{"Mail", "Default"}, {"Work", "Default"}}));
  app::AppDelegate& app = harness.launch();
  app::SidebarWindow& window = *app.windows()[0];
  auto send = [&](double dx, Phase phase) {
    harness.system.send(window.panel().window(),
                        platform::ScrollEvent{.location = {100, 300}, .dx = dx, .precise = true, .phase = phase});
  };
  send(-40, Phase::began);
  send(-40, Phase::changed);
  send(-40, Phase::changed);
  EXPECT_EQ(window.state->swipeOffset(), -120);
  EXPECT_TRUE(swipeOf(app).swipe().horizontal.value_or(false));
  send(0, Phase::ended);
  harness.loop.advance(1);
  EXPECT_EQ(window.state->spaceIndex(), 1);
  EXPECT_EQ(window.state->swipeOffset(), 0);
}

}  // namespace
