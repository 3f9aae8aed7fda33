#include "Base/RunLoop.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/Check.hpp"
#include "Base/Log.hpp"
#include "Base/LoopCore.hpp"
#include "Base/RunLoopDetail.hpp"

namespace base {

// --- handles

detail::LoopHandle& detail::LoopHandle::operator=(LoopHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

detail::LoopHandle::~LoopHandle() { cancel(); }

void detail::LoopHandle::cancel() {
  if (auto state = std::move(state_)) state->cancel();
}

bool detail::LoopHandle::active() const { return state_ && state_->live; }

// --- SystemRunLoop

namespace {
// A turn waits at most this long, so a far timer needs no huge timeout.
constexpr double longestWaitMs = 3'600'000;
}  // namespace

struct SystemRunLoop::Impl {
  SystemClock clock;
  detail::LoopCore core{clock};
  bool running = false;

  // Until the earliest timer is due, rounded up so a turn never wakes early
  // and spins; -1 (no limit) without timers; 0 while tasks left over from
  // the last turn wait (nothing may wake the loop for them).
  int timeoutMs() const {
    if (core.hasPosted()) return 0;
    auto next = core.timers().nextDue();
    if (!next) return -1;
    const double remainingMs = std::ceil((*next - clock.monotonic()) * 1000);
    if (!(remainingMs > 0)) return 0;
    return static_cast<int>(std::min(remainingMs, longestWaitMs));
  }
};

SystemRunLoop::SystemRunLoop() : impl_(std::make_unique<Impl>()) {
  // A quit asked for from a signal or another thread is not held up by a
  // long queue of posted events: what is left stays queued.
  impl_->core.setQuitCutsTurn(true);
  impl_->core.setTrace(detail::TurnTrace::fromEnvironment(impl_->clock));
}
SystemRunLoop::~SystemRunLoop() = default;

const Clock& SystemRunLoop::clock() const { return impl_->clock; }

Timer SystemRunLoop::schedule(double delay, Task task) {
  return impl_->core.timers().add(delay, 0, std::move(task));
}

Timer SystemRunLoop::every(double interval, Task task) {
  QV_CHECK(interval > 0);
  return impl_->core.timers().add(interval, interval, std::move(task));
}

void SystemRunLoop::post(Task task) { impl_->core.post(std::move(task)); }

bool SystemRunLoop::backlogged() const { return impl_->core.behind(); }

Watch SystemRunLoop::watch(int fd, IO events, std::function<void(IO ready)> callback) {
  return impl_->core.watch(fd, events, std::move(callback));
}

void SystemRunLoop::run() {
  QV_CHECK(!impl_->running);  // not re-entrant
  impl_->running = true;
  while (!impl_->core.takeQuit()) impl_->core.turn(impl_->timeoutMs());
  impl_->running = false;
}

void SystemRunLoop::quit() { impl_->core.quit(); }

// --- ManualRunLoop

namespace {
// Enough for any settling a test means; a loop that is still busy after this
// many turns at one moment is spinning (a task that always posts again).
constexpr int turnLimit = 10'000;
}  // namespace

struct ManualRunLoop::Impl {
  explicit Impl(Date start) : clock(start) {}

  ManualClock clock;
  detail::LoopCore core{clock};

  bool busy() {
    if (core.hasPosted()) return true;
    auto next = core.timers().nextDue();
    return next && *next <= clock.monotonic();
  }

  // Turns at the current moment until nothing is posted or due; false if it
  // gave up at the limit (or on quit(), when `stopOnQuit`).
  bool settle(bool stopOnQuit) {
    for (int turn = 0; turn < turnLimit; ++turn) {
      core.turn(0);
      if (stopOnQuit && core.takeQuit()) return false;
      if (!busy()) return true;
    }
    logLine("ManualRunLoop still busy after " + std::to_string(turnLimit) + " turns; stopping");
    return false;
  }
};

ManualRunLoop::ManualRunLoop(Date start) : impl_(std::make_unique<Impl>(start)) {}
ManualRunLoop::~ManualRunLoop() = default;

const Clock& ManualRunLoop::clock() const { return impl_->clock; }
ManualClock& ManualRunLoop::manualClock() { return impl_->clock; }

Timer ManualRunLoop::schedule(double delay, Task task) {
  return impl_->core.timers().add(delay, 0, std::move(task));
}

Timer ManualRunLoop::every(double interval, Task task) {
  QV_CHECK(interval > 0);
  return impl_->core.timers().add(interval, interval, std::move(task));
}

void ManualRunLoop::post(Task task) { impl_->core.post(std::move(task)); }

bool ManualRunLoop::backlogged() const { return impl_->core.behind(); }

Watch ManualRunLoop::watch(int fd, IO events, std::function<void(IO ready)> callback) {
  return impl_->core.watch(fd, events, std::move(callback));
}

void ManualRunLoop::run() {
  if (impl_->core.takeQuit()) return;
  impl_->settle(true);
}

void ManualRunLoop::quit() { impl_->core.quit(); }

void ManualRunLoop::advance(double seconds) {
  const double end = impl_->clock.monotonic() + (seconds > 0 ? seconds : 0.0);
  bool settled = impl_->settle(false);
  while (settled) {
    auto next = impl_->core.timers().nextDue();
    if (!next || *next > end) break;
    impl_->clock.advanceTo(*next);
    settled = impl_->settle(false);
  }
  impl_->clock.advanceTo(end);
}

void ManualRunLoop::runPending() { impl_->core.turn(0); }

int ManualRunLoop::pendingTimers() const { return impl_->core.timers().size(); }

}  // namespace base
