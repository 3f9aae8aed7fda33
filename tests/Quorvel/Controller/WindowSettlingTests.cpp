// When settling and the refit run: each a fixed delay after the last call,
// once, and never after the settling is gone; and the quiet time after a
// screen change during which settling holds back. Time is virtual.

#include "Quorvel/Controller/WindowSettling.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "Base/RunLoop.hpp"

namespace {

using app::WindowSettling;

class WindowSettlingTest : public ::testing::Test {
 protected:
  base::ManualRunLoop loop;
  int settled = 0;
  int refitted = 0;
  std::unique_ptr<WindowSettling> settling =
      std::make_unique<WindowSettling>(loop, [this] { ++settled; }, [this] { ++refitted; });
};

TEST_F(WindowSettlingTest, SettlingRunsOnceItsDelayAfterTheLastMove) {
  settling->scheduleSettle();
  loop.advance(0.2);
  settling->scheduleSettle();
  loop.advance(WindowSettling::settleDelay - 0.01);
  EXPECT_EQ(settled, 0) << "a second move restarts the wait";
  loop.advance(0.01);
  EXPECT_EQ(settled, 1);
  loop.advance(10);
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(refitted, 0);
}

TEST_F(WindowSettlingTest, AScreenChangeRefitsOnceItsDelayAfterTheLastChange) {
  settling->screensChanged();
  loop.advance(1);
  settling->screensChanged();
  loop.advance(WindowSettling::refitDelay - 0.01);
  EXPECT_EQ(refitted, 0);
  loop.advance(0.01);
  EXPECT_EQ(refitted, 1);
  loop.advance(10);
  EXPECT_EQ(refitted, 1);
  EXPECT_EQ(settled, 0);
}

TEST_F(WindowSettlingTest, SettlingAndTheRefitWaitIndependently) {
  settling->screensChanged();
  loop.advance(1);
  // A move after the screen change does not put off the refit, nor the
  // refit the settling.
  settling->scheduleSettle();
  loop.advance(0.5);
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(refitted, 1);
}

TEST_F(WindowSettlingTest, SettlingHoldsBackForAWhileAfterAScreenChange) {
  EXPECT_FALSE(settling->screensChangedRecently()) << "before any change";
  settling->screensChanged();
  struct Case {
    double at;  // seconds after the change
    bool recent;
  };
  double now = 0;
  for (const Case& c : {Case{0, true}, Case{WindowSettling::screenChangeQuiet - 0.01, true},
                        Case{WindowSettling::screenChangeQuiet, false}, Case{60, false}}) {
    loop.advance(c.at - now);
    now = c.at;
    EXPECT_EQ(settling->screensChangedRecently(), c.recent) << c.at << " s after";
  }
  // A later change starts the quiet time again.
  settling->screensChanged();
  EXPECT_TRUE(settling->screensChangedRecently());
}

TEST_F(WindowSettlingTest, NothingRunsOnceTheSettlingIsGone) {
  settling->scheduleSettle();
  settling->screensChanged();
  settling.reset();
  loop.advance(10);
  EXPECT_EQ(settled, 0);
  EXPECT_EQ(refitted, 0);
  EXPECT_EQ(loop.pendingTimers(), 0);
}

}  // namespace
