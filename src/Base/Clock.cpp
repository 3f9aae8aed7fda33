/*
 * Reads the kernel's clocks as seconds in a double; wall time can jump when the clock is set,
 * monotonic time never goes back.
 */
#include "Base/Clock.hpp"

#include <time.h>

#include <ostream>

namespace base {

namespace {
double read(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  // Near 1.7e9 seconds a double steps by about 0.24 microseconds, so wall time loses its last
  // nanosecond digits.
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
}  // namespace

std::ostream& operator<<(std::ostream& out, const Date& d) {
  return out << "Date(" << d.sinceReference << ")";
}

double SystemClock::monotonic() const { return read(CLOCK_MONOTONIC); }

Date SystemClock::now() const { return Date::fromUnix(read(CLOCK_REALTIME)); }

}  // namespace base
