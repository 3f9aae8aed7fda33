#include "Base/TimerQueue.hpp"

namespace base::detail {

TimerQueue::~TimerQueue() { detachAll(); }

Timer TimerQueue::add(double delay, double interval, Task task) {
  auto state = std::make_shared<State>();
  state->owner = this;
  // Written so that NaN counts as no delay.
  state->key = Key{clock_.monotonic() + (delay > 0 ? delay : 0.0), nextSeq_++};
  state->interval = interval > 0 ? interval : 0.0;
  state->task = std::move(task);
  timers_.emplace(state->key, state);
  return Timer(std::move(state));
}

std::optional<double> TimerQueue::nextDue() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.due;
}

void TimerQueue::fireDue(double limit, Mark scheduledBefore) {
  std::vector<std::shared_ptr<State>> due;  // keeps each alive while it runs
  for (const auto& [key, state] : timers_) {
    if (key.due > limit) break;
    if (key.seq < scheduledBefore) due.push_back(state);
  }
  for (const auto& state : due) {
    if (state->live) fire(state);
  }
}

void TimerQueue::fire(const std::shared_ptr<State>& timer) {
  State& state = *timer;
  timers_.erase(state.key);
  if (state.interval > 0) {
    const double now = clock_.monotonic();
    double next = state.key.due + state.interval;
    if (next <= now) next = now + state.interval;  // late: no burst of missed turns
    state.key = Key{next, nextSeq_++};
    timers_.emplace(state.key, timer);
  } else {
    state.live = false;
    state.owner = nullptr;
  }
  // The task runs out of the state, so cancelling or destroying the handle
  // from inside it cannot destroy the function while it runs.
  Task task = std::exchange(state.task, nullptr);
  runTraced(trace_, TurnTrace::Phase::timers, task, [&] { runGuarded(task); });
  if (state.live) state.task = std::move(task);
}

std::vector<TimerQueue::Task> TimerQueue::detachAll() {
  std::vector<Task> tasks;
  for (auto& [key, state] : timers_) {
    state->live = false;
    state->owner = nullptr;
    tasks.push_back(std::exchange(state->task, nullptr));
  }
  timers_.clear();
  return tasks;
}

void TimerQueue::release(HandleState& handle) {
  auto& state = static_cast<State&>(handle);
  timers_.erase(state.key);
  state.task = nullptr;
}

}  // namespace base::detail
