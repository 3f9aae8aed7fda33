#pragma once

// Time as the system keeps it. Code never reads the wall clock or sleeps
// directly: it takes a Clock (and schedules on a RunLoop), so tests run on
// virtual time.

#include <compare>
#include <iosfwd>

namespace base {

// A point in wall time: seconds, with fraction, since 2001-01-01 00:00:00 UTC.
// This is also its JSON form.
struct Date {
  static constexpr double unixOffset = 978307200.0;  // 2001-01-01 in Unix seconds

  double sinceReference = 0;

  static Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
  double unix() const { return sinceReference + unixOffset; }
  Date plus(double seconds) const { return Date{sinceReference + seconds}; }
  double secondsSince(Date earlier) const { return sinceReference - earlier.sinceReference; }

  auto operator<=>(const Date&) const = default;
  bool operator==(const Date&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Date& d);

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds from an arbitrary start; never goes back.
  virtual double monotonic() const = 0;
  // The wall clock.
  virtual Date now() const = 0;
};

// The machine's clocks (CLOCK_MONOTONIC and the real-time clock).
class SystemClock final : public Clock {
 public:
  double monotonic() const override;
  Date now() const override;
};

// A clock for tests that moves only when told. Monotonic time starts at 0;
// wall time starts at the given date and moves with it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(Date start = Date{}) : wallStart_(start) {}
  double monotonic() const override { return elapsed_; }
  Date now() const override { return wallStart_.plus(elapsed_); }

  // Moves both clocks forward (negative amounts are ignored).
  void advance(double seconds) {
    if (seconds > 0) elapsed_ += seconds;
  }
  // Moves both clocks forward to the given monotonic time, exactly (earlier
  // times are ignored), so virtual time can stop on a timer's very moment.
  void advanceTo(double monotonic) {
    if (monotonic > elapsed_) elapsed_ = monotonic;
  }
  // Sets the wall clock without moving the monotonic one.
  void setNow(Date date) { wallStart_ = date.plus(-elapsed_); }

 private:
  Date wallStart_;
  double elapsed_ = 0;
};

}  // namespace base
