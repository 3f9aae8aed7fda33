/*
 * Measures one turn of a run loop and words a log line when the turn, or the wait before it,
 * reached the threshold. begin() stores the starting clock readings and clears the tallies, note()
 * adds each callback to the tally of its phase, and report() sets fresh readings against the
 * stored ones. The processor and queue times belong to the calling thread, so begin() and report()
 * must run on the same one.
 */
#include "Base/TurnTrace.hpp"

#include <cxxabi.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "Base/Log.hpp"

namespace base::detail {

namespace {

// The seconds this thread has waited on a run queue, runnable but not
// running (the kernel's scheduler statistics); 0 where they are not kept.
double queuedSeconds() {
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (!file) return 0;
  unsigned long long running = 0;
  unsigned long long queued = 0;
  const int read = std::fscanf(file, "%llu %llu", &running, &queued);
  std::fclose(file);
  // The kernel gives nanoseconds; unless both numbers were read, the result is 0.
  return read == 2 ? static_cast<double>(queued) / 1e9 : 0;
}

double threadSeconds() {
  timespec spent{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
  return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

std::string milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds * 1000);
  return text;
}

}  // namespace

std::string callableName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // The name is copied before the buffer, which __cxa_demangle allocates with malloc, is freed.
  // Freeing null after a failure does nothing.
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

std::unique_ptr<TurnTrace> TurnTrace::fromEnvironment(const Clock& clock) {
  const char* value = std::getenv("SIDEBAR_SLOW_TURN_MS");
  if (!value) return nullptr;
  const double ms = std::atof(value);
  // Written as a negation so that NaN is refused too; atof gives 0 for text that is no number.
  // "50" becomes a threshold of 0.05 seconds.
  if (!(ms > 0)) return nullptr;
  return std::make_unique<TurnTrace>(clock, ms / 1000);
}

TurnTrace::TurnTrace(const Clock& clock, double thresholdSeconds) : clock_(clock), threshold_(thresholdSeconds) {}

void TurnTrace::begin(double waited) {
  started_ = clock_.monotonic();
  cpuStarted_ = threadSeconds();
  queuedStarted_ = queuedSeconds();
  waited_ = waited;
  for (Tally& tally : tallies_) tally = Tally{};
}

void TurnTrace::note(Phase phase, const std::type_info& what, double seconds) {
  Tally& tally = tallies_[static_cast<int>(phase)];
  ++tally.count;
  tally.seconds += seconds;
  // With ">=", even a first callback of 0 seconds sets longestWhat, which report() dereferences
  // for any tally with a count. Keeping the pointer is fine because type_info objects last as long
  // as the program.
  if (seconds >= tally.longest) {
    tally.longest = seconds;
    tally.longestWhat = &what;
  }
}

std::string TurnTrace::report() const {
  const double took = clock_.monotonic() - started_;
  if (took < threshold_ && waited_ < threshold_) return {};
  char at[48];
  std::snprintf(at, sizeof at, " at %.3f s", started_);
  std::string line = "slow turn" + std::string(at) + ": " + milliseconds(took) + " ms (processor " +
                     milliseconds(threadSeconds() - cpuStarted_) + " ms, waiting for a processor " +
                     milliseconds(queuedSeconds() - queuedStarted_) + " ms; waited " + milliseconds(waited_) +
                     " ms before it)";
  // Indexed by Phase, so the order must match the enum's.
  static constexpr const char* names[] = {"posted", "watches", "timers"};
  for (int i = 0; i < 3; ++i) {
    const Tally& tally = tallies_[i];
    if (tally.count == 0) continue;
    line += std::string("; ") + names[i] + " " + std::to_string(tally.count) + " in " +
            milliseconds(tally.seconds) + " ms, longest " + milliseconds(tally.longest) + " ms " +
            callableName(*tally.longestWhat);
  }
  return line;
}

void TurnTrace::end() {
  const std::string line = report();
  if (!line.empty()) logLine(line);
}

}  // namespace base::detail
