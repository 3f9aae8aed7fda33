/*
 * Checks the clock that drives looping demonstrations in two layers. The functions ramp and
 * demoTiming are fed tables of plain numbers, with no view or timer involved, so mode, time, fade
 * and next frame can be compared directly. The fixture then hosts a real DemoClock on a manually
 * advanced run loop, and the clock's content callback logs each demo time it is asked to draw.
 * Where a test counts draws, it clears the log after the rebuild and before advancing, since the
 * log would otherwise still hold draws from the earlier state.
 */
#include "Quorvel/Onboarding/DemoClock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Support/Frames.hpp"
#include "UI/TestHost.hpp"

namespace app {
namespace {

using Mode = DemoTiming::Mode;

TEST(Ramp, IsEasedProgressThatIsZeroForAQuotientThatIsNotANumber) {
  struct Case {
    double t, a, b, expected;
  };
  // Progress is clamped at both ends: 9.0 in 1...2 gives 1. In between, the values fit 3p² − 2p³:
  // for 1.25, p is 0.25 and the result 0.1875 − 0.03125 = 0.15625. An interval without length
  // gives 0 / 0 at its own start, which must come out as 0 and not as NaN.
  const std::vector<Case> cases{
      {0.0, 1, 2, 0},    {1.0, 1, 2, 0},  {1.5, 1, 2, 0.5}, {1.25, 1, 2, 0.15625},
      {2.0, 1, 2, 1},    {9.0, 1, 2, 1},  {1.0, 1, 1, 0},   {NAN, 1, 2, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ramp(c.t, c.a, c.b), c.expected) << c.t << " in " << c.a << "..." << c.b;
}

// The clock's decision at one moment, for a loop begun at 100 seconds on the
// monotonic clock.
struct TimingCase {
  const char* what;
  DemoClockSettings settings;
  double elapsed;
  Mode mode;
  double time;
  // Seconds from now until the next draw; empty where the picture stays as it is and no timer is
  // needed.
  std::optional<double> nextFrameIn;
};

// With reduced motion each still stands for 2.2 seconds, whatever the gaps between these times, so
// a round of five takes 11 seconds and not the loop's duration of 9.5.
const std::vector<double> sidebarStills{0.5, 2.2, 3.6, 5.6, 7};

TEST(DemoTiming, ChoosesWhatToDrawAndWhenToDrawAgain) {
  const double start = 100;
  // The cases fix an order of precedence: a fixed time wins over hiding and reduced motion, and
  // hiding wins over reduced motion. A fixed 12.5 in a loop of 7 gives 5.5, and the 3 elapsed
  // seconds have no say in it.
  const std::vector<TimingCase> cases{
      {"fixed wraps into the loop", {.duration = 7, .fixed = 12.5}, 3, Mode::fixed, 5.5, std::nullopt},
      {"fixed ignores hiding and reduced motion",
       {.duration = 7, .keyframes = {0.4, 2, 4.5}, .visible = false, .fixed = 12.5, .reduceMotion = true},
       3, Mode::fixed, 5.5, std::nullopt},
      {"fixed on a loop without length", {.duration = 0, .fixed = 3}, 0, Mode::fixed, 0, std::nullopt},
      {"hidden shows the last keyframe", {.duration = 7, .keyframes = {0.4, 2, 4.5}, .visible = false}, 3,
       Mode::hidden, 4.5, std::nullopt},
      {"hidden without keyframes shows 0", {.duration = 7, .visible = false}, 3, Mode::hidden, 0, std::nullopt},
      {"hidden ignores reduced motion",
       {.duration = 7, .keyframes = {0.4, 2, 4.5}, .visible = false, .reduceMotion = true}, 3, Mode::hidden, 4.5,
       std::nullopt},
      {"animated at the start", {.duration = 7}, 0, Mode::animated, 0, 1.0 / 60},
      {"animated wraps", {.duration = 7}, 10.5, Mode::animated, 3.5, 1.0 / 60},
      {"animated saving power", {.duration = 7, .powerSaver = true}, 10.5, Mode::animated, 3.5, 1.0 / 30},
      {"animated on a loop without length", {.duration = 0}, 10.5, Mode::animated, 0, 1.0 / 60},
      {"stepping waits for the next step", {.duration = 9.5, .keyframes = sidebarStills, .reduceMotion = true}, 1,
       Mode::stepping, 0.5, 1.2},
      {"stepping without keyframes", {.duration = 9.5, .reduceMotion = true}, 1, Mode::stepping, 0, std::nullopt},
  };
  for (const TimingCase& c : cases) {
    const DemoTiming timing = demoTiming(c.settings, start, start + c.elapsed);
    EXPECT_EQ(timing.mode, c.mode) << c.what;
    EXPECT_NEAR(timing.time, c.time, 1e-9) << c.what;
    // Ends the test on a mismatch, because the lines after it read both optionals.
    ASSERT_EQ(timing.nextFrameIn.has_value(), c.nextFrameIn.has_value()) << c.what;
    if (c.nextFrameIn) {
      EXPECT_NEAR(*timing.nextFrameIn, *c.nextFrameIn, 1e-9) << c.what;
    }
  }
}

TEST(DemoTiming, ReducedMotionStepsThroughTheKeyframesAndStartsOverAfterTheLast) {
  const DemoClockSettings settings{.duration = 9.5, .keyframes = sidebarStills, .reduceMotion = true};
  struct Case {
    double elapsed;
    double time;
    std::optional<double> fadingFrom;
  };
  // Steps begin at multiples of 2.2 and fade for 0.6 seconds. At 2.5 the still at 2.2 is 0.3 into
  // its fade from 0.5; at 2.8 the fade is over. At 11 the round starts over and fades from the
  // last still, 7, whereas at 0 there is no still before and so no fade.
  const std::vector<Case> cases{
      {0, 0.5, std::nullopt},  {2.19, 0.5, std::nullopt}, {2.2, 2.2, 0.5},         {2.5, 2.2, 0.5},
      {2.8, 2.2, std::nullopt}, {4.4, 3.6, 2.2},          {6.6, 5.6, 3.6},         {8.8, 7, 5.6},
      {10.9, 7, std::nullopt},  {11, 0.5, 7},             {11.7, 0.5, std::nullopt}, {13.2, 2.2, 0.5},
  };
  for (const Case& c : cases) {
    const DemoTiming timing = demoTiming(settings, 50, 50 + c.elapsed);
    EXPECT_DOUBLE_EQ(timing.time, c.time) << c.elapsed;
    EXPECT_EQ(timing.fadingFrom, c.fadingFrom) << c.elapsed;
    // A next frame must be due at each of these moments, and later than now: a delay of 0 would
    // ask for another draw at once.
    ASSERT_TRUE(timing.nextFrameIn) << c.elapsed;
    EXPECT_GT(*timing.nextFrameIn, 0) << c.elapsed;
  }
  // Half-way through a fade, the new still is half-way in.
  EXPECT_NEAR(demoTiming(settings, 50, 50 + 2.2 + 0.3).fade, 0.5, 1e-9);
}

TEST(DemoTiming, AClockBeforeItsStartStaysWithinTheKeyframes) {
  const DemoClockSettings settings{.duration = 9.5, .keyframes = sidebarStills, .reduceMotion = true};
  // Now lies before the start, where a plain remainder would be negative and the index of the
  // still with it. The index has to wrap into 0...4 instead. An elapsed −11 is one whole round
  // back, and −1e6 puts now at 0.
  for (double elapsed : {-0.1, -2.2, -5.0, -11.0, -1e6}) {
    const DemoTiming timing = demoTiming(settings, 1e6, 1e6 + elapsed);
    // Asserted before the lookup, since the cast to an unsigned type would turn a negative index
    // into a huge one.
    ASSERT_GE(timing.still, 0) << elapsed;
    ASSERT_LT(timing.still, 5) << elapsed;
    EXPECT_EQ(timing.time, sidebarStills[static_cast<std::size_t>(timing.still)]) << elapsed;
    if (timing.fadingFrom) {
      EXPECT_NE(std::ranges::find(sidebarStills, *timing.fadingFrom), sidebarStills.end());
    }
  }
}

// A clock on a virtual-time loop, drawing a probe that records each time it
// is asked to draw. The environment the clock reads is set by the test.
struct ClockProbe {
  // What a test changes between rebuilds. The probe holds a pointer to it, so the same probe sees
  // the new values when its body runs again.
  struct Inputs {
    bool visible = true;
    std::optional<double> fixed;
    bool reduceMotion = false;
    bool powerSaver = false;
  };
  const base::Clock* clock;
  const Inputs* inputs;
  std::vector<double>* drawn;
  std::vector<double> keyframes;
  double duration;

  ui::View body(ui::Ctx&) const {
    // The closures copy these pointers and not `this`, so they depend on the fixture's members and
    // not on this probe staying alive. Power saving is handed on as a function that reads the
    // input when called; the other inputs are read while the body runs.
    auto* log = drawn;
    const Inputs* in = inputs;
    return ui::View(DemoClock{.duration = duration,
                              .keyframes = keyframes,
                              .content = [log](double t) {
                                log->push_back(t);
                                return ui::View(ui::Color::white());
                              }})
        .environment<ClockKey>(clock)
        .environment<DemoVisibleKey>(inputs->visible)
        .environment<DemoTimeKey>(inputs->fixed)
        .environment<ReduceMotionKey>(inputs->reduceMotion)
        .environment<PowerSaverKey>([in] { return in->powerSaver; });
  }
};

class DemoClockView : public ::testing::Test {
 protected:
  // The first draw is in the log by the time this returns, which lets a test check last() straight
  // away.
  void show(std::vector<double> keyframes, double duration) {
    host_ = std::make_unique<ui::TestHost>(
        ClockProbe{&loop_.clock(), &inputs_, &drawn_, std::move(keyframes), duration}, base::Size{100, 100},
        ui::TestHost::Options{.loop = &loop_});
    host_->root();
  }
  // The environment changed: the window rebuilds.
  void rebuild() {
    host_->host().invalidate();
    testsupport::settle(loop_, host_->host());
  }
  // NaN equals nothing and is near nothing, so a check against last() fails when nothing was
  // drawn.
  double last() const { return drawn_.empty() ? NAN : drawn_.back(); }

  // The loop, the inputs and the log are declared before the host, which points at all three, so
  // the host is destroyed first.
  base::ManualRunLoop loop_;
  ClockProbe::Inputs inputs_;
  std::vector<double> drawn_;
  std::unique_ptr<ui::TestHost> host_;
};

TEST_F(DemoClockView, AnimatesAtSixtyFramesASecondOrThirtyWhileSavingPower) {
  show({0.4, 2, 4.5}, 7);
  drawn_.clear();
  loop_.advance(1);
  // One draw more or fewer is accepted, for a frame that falls on the edge of the second.
  EXPECT_NEAR(static_cast<double>(drawn_.size()), 60, 1);
  EXPECT_NEAR(last(), 1, 1.0 / 60 + 1e-9);

  inputs_.powerSaver = true;
  rebuild();
  drawn_.clear();
  loop_.advance(1);
  EXPECT_NEAR(static_cast<double>(drawn_.size()), 30, 1);
  // The demo time itself runs on: 2 seconds in, wrapped at 7.
  loop_.advance(6);
  // 1 + 1 + 6 seconds make 8, and 8 − 7 = 1. The last draw may lag by one frame, now a thirtieth
  // of a second.
  EXPECT_NEAR(last(), 1, 1.0 / 30 + 1e-9);
}

TEST_F(DemoClockView, RunsNoTimerWhileHiddenOrFixed) {
  show({0.4, 2, 4.5}, 7);
  EXPECT_GT(loop_.pendingTimers(), 0);

  inputs_.visible = false;
  rebuild();
  EXPECT_EQ(last(), 4.5);
  EXPECT_EQ(loop_.pendingTimers(), 0);
  drawn_.clear();
  loop_.advance(5);
  EXPECT_TRUE(drawn_.empty());

  inputs_.visible = true;
  // Made visible and fixed in the same rebuild, so it is the fixed time that keeps the timer away
  // from here on.
  inputs_.fixed = 12.5;
  rebuild();
  EXPECT_EQ(last(), 5.5);
  EXPECT_EQ(loop_.pendingTimers(), 0);
}

TEST_F(DemoClockView, BecomingVisibleAgainRestartsTheLoop) {
  show({0.4, 2, 4.5}, 7);
  loop_.advance(3);
  EXPECT_NEAR(last(), 3, 0.02);

  inputs_.visible = false;
  rebuild();
  EXPECT_EQ(last(), 4.5);
  loop_.advance(10);

  inputs_.visible = true;
  rebuild();
  // Had the clock kept its first start, 3 + 10 seconds would show 13 − 7 = 6 here.
  EXPECT_NEAR(last(), 0, 1e-9);
  loop_.advance(0.5);
  EXPECT_NEAR(last(), 0.5, 0.02);
}

TEST_F(DemoClockView, ReducedMotionShowsEachStillForAStepAndFadesBetweenThem) {
  inputs_.reduceMotion = true;
  show(sidebarStills, 9.5);
  EXPECT_EQ(last(), 0.5);
  // Nothing is drawn between steps.
  drawn_.clear();
  // Stops at 2.1, just short of the step at 2.2.
  loop_.advance(2.1);
  EXPECT_TRUE(drawn_.empty());
  // The next still fades in over the one before: both are drawn.
  loop_.advance(0.2);
  ASSERT_GE(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0], 0.5);
  EXPECT_EQ(drawn_[1], 2.2);
  loop_.advance(0.6);
  // At 2.9 the fade that began at 2.2 has been over since 2.8.
  EXPECT_EQ(last(), 2.2);
  drawn_.clear();
  // On to 4.3: the still holds without a draw until the next step at 4.4.
  loop_.advance(1.4);
  EXPECT_TRUE(drawn_.empty());
  // The last still, then 11 seconds after the start the first one again.
  loop_.advance(10.95 - 4.3);
  EXPECT_EQ(last(), 7);
  // At 11.65 the first still, which came back at 11, has finished its fade at 11.6.
  loop_.advance(0.7);
  EXPECT_EQ(last(), 0.5);
}

}  // namespace
}  // namespace app
