// The account of slow turns: which turns it tells of, and that it names the
// callback that took longest in each part of the turn.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Base/Clock.hpp"
#include "Base/TurnTrace.hpp"

using base::ManualClock;
using base::detail::TurnTrace;
using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

struct QuickFrame {
  ManualClock* clock;
  void operator()() const { clock->advance(0.002); }
};
struct LongSave {
  ManualClock* clock;
  void operator()() const { clock->advance(0.030); }
};

TEST(TurnTrace, ATurnOverTheThresholdNamesTheLongestCallbackOfEachPartAndAQuickOneSaysNothing) {
  ManualClock clock;
  TurnTrace trace(clock, 0.020);

  trace.begin(0.001);
  for (int i = 0; i < 3; ++i) trace.run(TurnTrace::Phase::posted, typeid(QuickFrame), QuickFrame{&clock});
  EXPECT_THAT(trace.report(), IsEmpty());

  trace.begin(0);
  trace.run(TurnTrace::Phase::posted, typeid(QuickFrame), QuickFrame{&clock});
  trace.run(TurnTrace::Phase::timers, typeid(LongSave), LongSave{&clock});
  trace.run(TurnTrace::Phase::timers, typeid(QuickFrame), QuickFrame{&clock});
  std::string line = trace.report();
  EXPECT_THAT(line, AllOf(HasSubstr("slow turn at 0.006 s: 34.0 ms"), HasSubstr("posted 1 in 2.0 ms, longest 2.0 ms"),
                          HasSubstr("timers 2 in 32.0 ms, longest 30.0 ms"), HasSubstr("LongSave"),
                          Not(HasSubstr("watches"))));

  // A quick turn after a long wait: the loop had nothing to do for that long.
  trace.begin(0.050);
  trace.run(TurnTrace::Phase::watches, typeid(QuickFrame), QuickFrame{&clock});
  EXPECT_THAT(trace.report(), AllOf(HasSubstr(": 2.0 ms (processor"), HasSubstr("waited 50.0 ms before it")));
}

}  // namespace
