#pragma once

// An opt-in account of the run loop's slow turns, for finding what holds the
// main thread up (a long task, a long frame, or no processor to run on).
// With SIDEBAR_SLOW_TURN_MS=<milliseconds> set, every turn of the system
// loop that lasts longer writes one line to the log: when it began on the
// monotonic clock (the one other processes read too), how long it took on the
// clock, on the thread's processor time and waiting on the kernel's run
// queue for a processor (what is left of the clock time the thread spent
// blocked: on a lock, a write, a wait), then for the posted tasks, the
// descriptor watches and the timers, how many ran, their time, and the
// longest of them by the name of its function. A turn after a wait as long
// is told too: under a flood, a loop left waiting was not fed. Off (the
// default) the loop checks one pointer per turn and times nothing.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "Base/Clock.hpp"

namespace base::detail {

class TurnTrace {
 public:
  enum class Phase { posted, watches, timers };

  // From SIDEBAR_SLOW_TURN_MS; null when it is unset or not a positive number.
  static std::unique_ptr<TurnTrace> fromEnvironment(const Clock& clock);

  TurnTrace(const Clock& clock, double thresholdSeconds);

  // Around one turn's work (after its wait), and one callback within it.
  void begin(double waited);
  template <typename F>
  void run(Phase phase, const std::type_info& what, F&& callback) {
    const double started = clock_.monotonic();
    std::forward<F>(callback)();
    note(phase, what, clock_.monotonic() - started);
  }
  // The line that end() would write now; empty when the turn was quick.
  std::string report() const;
  void end();

 private:
  struct Tally {
    int count = 0;
    double seconds = 0;
    double longest = 0;
    const std::type_info* longestWhat = nullptr;
  };
  void note(Phase phase, const std::type_info& what, double seconds);

  const Clock& clock_;
  double threshold_;
  double started_ = 0;
  double cpuStarted_ = 0;
  double queuedStarted_ = 0;
  double waited_ = 0;
  Tally tallies_[3];
};

// Runs `callback`, timed into `trace` under the name of the function that
// `subject` (a std::function) holds; without a trace it only calls it, and
// asks nothing of `subject`.
template <typename Subject, typename F>
void runTraced(TurnTrace* trace, TurnTrace::Phase phase, const Subject& subject, F&& callback) {
  if (trace) {
    trace->run(phase, subject.target_type(), std::forward<F>(callback));
  } else {
    std::forward<F>(callback)();
  }
}

// The readable name of a callable's type ("ns::Class::method()::{lambda()#1}").
std::string callableName(const std::type_info& type);

}  // namespace base::detail
