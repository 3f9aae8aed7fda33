// The course X11's smooth scrolling is given: began, changed, ended after a
// rest; in virtual time.

#include "Platform/ScrollGesture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

using Phase = ScrollEvent::Phase;

class ScrollGestureTest : public ::testing::Test {
 protected:
  base::ManualRunLoop loop;
  std::vector<ScrollEvent> delivered;
  // Held by pointer so that a test can destroy it midway, and declared last so that it goes before
  // the loop and the list it uses.
  std::unique_ptr<ScrollGesture> gesture =
      std::make_unique<ScrollGesture>(loop, [this](const ScrollEvent& e) { delivered.push_back(e); });

  // The two locations differ on purpose, x = 15 giving 115 on the screen, so an ending that mixed
  // them up would show.
  static ScrollEvent precise(double dx, double x = 10) {
    return ScrollEvent{.location = {x, 20}, .screenLocation = {x + 100, 500}, .dx = dx, .precise = true};
  }
  static ScrollEvent wheel(double dy) { return ScrollEvent{.location = {1, 2}, .dy = dy}; }
  std::vector<Phase> phases() const {
    std::vector<Phase> list;
    for (const auto& e : delivered) list.push_back(e.phase);
    return list;
  }
};

TEST_F(ScrollGestureTest, AGestureBeginsChangesAndEndsAfterARestWhereItLastWas) {
  gesture->scrolled(precise(4, 10));
  loop.advance(0.05);
  gesture->scrolled(precise(6, 12));
  loop.advance(0.05);
  gesture->scrolled(precise(-2, 15));
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::began, Phase::changed, Phase::changed}));
  EXPECT_TRUE(gesture->inProgress());

  // The rest starts at the last delta: this stops 0.01 s short of it, and the next 0.02 s pass it
  // by 0.01 s.
  loop.advance(ScrollGesture::defaultRest - 0.01);
  EXPECT_EQ(delivered.size(), 3u) << "a pause shorter than the rest keeps the gesture going";
  loop.advance(0.02);
  ASSERT_EQ(delivered.size(), 4u);
  const ScrollEvent& end = delivered.back();
  EXPECT_EQ(end.phase, Phase::ended);
  EXPECT_EQ(end.dx, 0);
  EXPECT_EQ(end.dy, 0);
  EXPECT_TRUE(end.precise);
  EXPECT_EQ(end.location, (base::Point{15, 20}));
  EXPECT_EQ(end.screenLocation, (base::Point{115, 500}));
  EXPECT_FALSE(gesture->inProgress());
  // The deltas themselves arrive as they came.
  EXPECT_EQ(delivered[1].dx, 6);
  EXPECT_EQ(delivered[2].dx, -2);
}

TEST_F(ScrollGestureTest, ADeltaAfterTheRestBeginsANewGesture) {
  gesture->scrolled(precise(1));
  loop.advance(1);
  gesture->scrolled(precise(1));
  loop.advance(1);
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::began, Phase::ended, Phase::began, Phase::ended}));
  // An ended gesture leaves no timer waiting.
  EXPECT_EQ(loop.pendingTimers(), 0);
}

TEST_F(ScrollGestureTest, WheelClicksPassThroughWithoutPhasesAndLeaveAGestureAsItIs) {
  gesture->scrolled(wheel(1));
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::none}));
  loop.advance(1);
  EXPECT_EQ(delivered.size(), 1u) << "a wheel click neither begins nor ends a gesture";

  gesture->scrolled(precise(3));
  loop.advance(0.1);
  // Comes 0.1 s after the precise delta. Had it restarted the rest, only 0.1 s would have passed
  // at the check below and the gesture would still be going.
  gesture->scrolled(wheel(-1));
  loop.advance(0.1);
  // The rest counts from the last precise delta: the gesture has ended by now.
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::none, Phase::began, Phase::none, Phase::ended}));
  EXPECT_EQ(delivered[2].dy, -1);
}

TEST_F(ScrollGestureTest, AGestureDestroyedMidwayEndsNothingLater) {
  gesture->scrolled(precise(2));
  // Destroying the gesture has to take its rest timer along, or the timer would later call into an
  // object that is gone. Nor is an ending delivered on the way out: the list keeps its single
  // began.
  gesture.reset();
  loop.advance(1);
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::began}));
  EXPECT_EQ(loop.pendingTimers(), 0);
}

}  // namespace
}  // namespace platform
