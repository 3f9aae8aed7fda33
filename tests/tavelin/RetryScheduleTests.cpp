/*
 * Steps a RetrySchedule through repeated failures and compares the times of its attempts and
 * waiting signals, in whole seconds, with the expected rhythm.
 */
#include "tavelin/RetrySchedule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavelin {
namespace {

constexpr std::uint64_t second = RetrySchedule::second;

struct Trace {
  std::vector<std::uint64_t> attempts;  // seconds waited at each further attempt
  std::vector<std::uint64_t> waiting;   // seconds waited at each "waiting"
};

// Leaves the schedule where it stopped, so a second call carries on from there and untilSeconds is
// a total, not a further span.
Trace follow(RetrySchedule& schedule, std::uint64_t untilSeconds) {
  Trace trace;
  // Looks one interval ahead to stay within the limit; the loop ends only if failed() moves
  // waited() forward.
  while (schedule.waited() + schedule.interval() <= untilSeconds * second) {
    bool waiting = schedule.failed();
    trace.attempts.push_back(schedule.waited() / second);
    if (waiting) trace.waiting.push_back(schedule.waited() / second);
  }
  return trace;
}

TEST(RetrySchedule, TriesEverySecondForAMinuteThenEveryFiveAndSaysWaitingEvery25Seconds) {
  RetrySchedule schedule;
  Trace trace = follow(schedule, 130);
  std::vector<std::uint64_t> attempts;
  for (std::uint64_t s = 1; s <= 60; ++s) attempts.push_back(s);
  for (std::uint64_t s = 65; s <= 130; s += 5) attempts.push_back(s);
  EXPECT_EQ(trace.attempts, attempts);
  EXPECT_EQ(trace.waiting, (std::vector<std::uint64_t>{25, 50, 75, 100, 125}));
}

TEST(RetrySchedule, KeepsTheSameRhythmAfterHours) {
  RetrySchedule schedule;
  follow(schedule, 10 * 3600);
  Trace later = follow(schedule, 10 * 3600 + 100);
  // Five-second steps from 36000 run from 36005 to 36100: 100 / 5 = 20.
  EXPECT_EQ(later.attempts.size(), 20u);
  EXPECT_EQ(later.waiting, (std::vector<std::uint64_t>{36025, 36050, 36075, 36100}));
}

TEST(RetrySchedule, StartsAgainFromOneSecondAfterAConnectionEnds) {
  RetrySchedule schedule;
  follow(schedule, 200);
  schedule.reset();
  Trace again = follow(schedule, 25);
  // An interval still at five seconds would give 5 attempts here.
  EXPECT_EQ(again.attempts.size(), 25u);
  EXPECT_EQ(again.waiting, (std::vector<std::uint64_t>{25}));
}

}  // namespace
}  // namespace tavelin
