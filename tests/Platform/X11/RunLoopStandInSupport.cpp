// A stand-in for Base's run loop while its implementation is on its way: just
// enough of base::Timer, base::Watch and a pumped loop for the X11 tests.
// Removed once Base/RunLoop.cpp lands.

#include <poll.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/X11/TestLoop.hpp"

namespace base {
namespace detail {
// The flag a Timer or Watch shares with the loop's entry for it. Cancelling only clears the flag;
// the loop looks at it before running the task or callback.
struct HandleState {
  bool active = true;
};
}  // namespace detail

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    // Without this the replaced timer's entry would stay active and fire with no handle left to
    // stop it.
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}
Timer::~Timer() { cancel(); }
// Letting go of the state makes a second call, or one on an empty timer, do nothing.
void Timer::cancel() {
  if (state_) state_->active = false;
  state_.reset();
}
bool Timer::active() const { return state_ && state_->active; }

Watch& Watch::operator=(Watch&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}
Watch::~Watch() { cancel(); }
void Watch::cancel() {
  if (state_) state_->active = false;
  state_.reset();
}
bool Watch::active() const { return state_ && state_->active; }
}  // namespace base

namespace platform::x11::testing {

struct TestLoop::Entry {
  std::shared_ptr<base::detail::HandleState> state;
  double due = 0;
  Task task;
};
struct TestLoop::WatchEntry {
  std::shared_ptr<base::detail::HandleState> state;
  int fd;
  std::function<void(base::IO)> callback;
};

TestLoop::TestLoop() = default;
TestLoop::~TestLoop() = default;

// A negative delay counts as 0. The task runs only from advance(), and the returned handle must be
// kept, since destroying it cancels the timer.
base::Timer TestLoop::schedule(double delay, Task task) {
  auto state = std::make_shared<base::detail::HandleState>();
  timers_.push_back(std::make_shared<Entry>(Entry{state, clock_.monotonic() + std::max(delay, 0.0), std::move(task)}));
  return base::Timer(state);
}

base::Timer TestLoop::every(double, Task) { return base::Timer(); }

void TestLoop::post(Task task) { posted_.push_back(std::move(task)); }

base::Watch TestLoop::watch(int fd, base::IO, std::function<void(base::IO)> callback) {
  auto state = std::make_shared<base::detail::HandleState>();
  watches_.push_back(std::make_shared<WatchEntry>(WatchEntry{state, fd, std::move(callback)}));
  return base::Watch(state);
}

// Posted tasks run before the descriptors are polled and again after, for what the callbacks
// posted. The 100 rounds bound a task that keeps posting itself.
void TestLoop::runPending() {
  for (int round = 0; round < 100 && !posted_.empty(); ++round) {
    // The queue is swapped out so that a task may post while the batch is walked.
    auto tasks = std::exchange(posted_, {});
    for (auto& task : tasks) task();
  }
  // A copy, so that a callback may add watches during the walk.
  auto watches = watches_;
  for (const auto& w : watches) {
    if (!w->state->active) continue;
    pollfd p{w->fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) w->callback(base::IO::read);
  }
  for (int round = 0; round < 100 && !posted_.empty(); ++round) {
    auto tasks = std::exchange(posted_, {});
    for (auto& task : tasks) task();
  }
}

// Fires timers by due time, with the clock standing at each one's due time. From 0 with timers at
// 1 and 3, advance(2) fires the first at 1 and ends at 2. A task's new timer fires too if due by
// the end.
void TestLoop::advance(double seconds) {
  double end = clock_.monotonic() + seconds;
  for (;;) {
    runPending();
    std::erase_if(timers_, [](const auto& t) { return !t->state->active; });
    auto next = std::ranges::min_element(timers_, {}, [](const auto& t) { return t->due; });
    if (next == timers_.end() || (*next)->due > end) break;
    auto entry = *next;
    timers_.erase(next);
    clock_.advance(entry->due - clock_.monotonic());
    entry->state->active = false;
    entry->task();
  }
  clock_.advance(end - clock_.monotonic());
}

}  // namespace platform::x11::testing
