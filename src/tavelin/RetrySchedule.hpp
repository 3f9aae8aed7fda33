#pragma once

// When the host tries the application's socket again and when it tells Chrome
// it is still waiting. Times are microseconds; `waited` is 64 bits wide, so a
// host that waits for years keeps the same rhythm.
//
// After each failed attempt the host sleeps `interval`, then calls failed():
// once a second for the first minute, then every five seconds, and "waiting"
// whenever the time waited crosses a multiple of 25 seconds.

#include <cstdint>

namespace tavelin {

class RetrySchedule {
 public:
  static constexpr std::uint64_t second = 1'000'000;
  static constexpr std::uint64_t firstInterval = 1 * second;
  static constexpr std::uint64_t laterInterval = 5 * second;
  static constexpr std::uint64_t slowAfter = 60 * second;
  static constexpr std::uint64_t waitingEvery = 25 * second;

  std::uint64_t interval() const { return interval_; }
  std::uint64_t waited() const { return waited_; }

  // Records that one more interval has been slept after a failed attempt;
  // true when "waiting" is due now.
  bool failed() {
    waited_ += interval_;
    if (waited_ >= slowAfter) interval_ = laterInterval;
    return waited_ % waitingEvery < interval_;
  }

  // A connection was made and has ended: start again from the beginning.
  void reset() {
    interval_ = firstInterval;
    waited_ = 0;
  }

 private:
  std::uint64_t interval_ = firstInterval;
  std::uint64_t waited_ = 0;
};

}  // namespace tavelin
