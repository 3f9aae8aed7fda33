#pragma once

// The timers of a run loop, written once for both loops: ordered by the
// moment they are due on the loop's monotonic clock, ties by the order they
// were scheduled. Loop thread only.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/RunLoop.hpp"
#include "Base/RunLoopDetail.hpp"
#include "Base/TurnTrace.hpp"

namespace base::detail {

class TimerQueue final : public HandleOwner {
 public:
  using Task = std::function<void()>;
  // A point in the scheduling order; see fireDue().
  using Mark = std::uint64_t;

  explicit TimerQueue(const Clock& clock) : clock_(clock) {}
  ~TimerQueue();
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // Runs `task` `delay` seconds from now (less than 0 counts as 0), then every
  // `interval` seconds if `interval` is positive.
  Timer add(double delay, double interval, Task task);

  // When the earliest timer is due, in the clock's monotonic seconds.
  std::optional<double> nextDue() const;
  int size() const { return static_cast<int>(timers_.size()); }

  // Taken at the start of a turn: timers scheduled after it wait for a later
  // turn, so a timer of no delay that schedules itself again cannot hold the
  // loop in one turn.
  Mark mark() const { return nextSeq_; }

  // Fires, in order, the timers due at or before `limit` that were scheduled
  // before `scheduledBefore`. One cancelled by an earlier callback of the same
  // call does not fire. A repeating timer is due again one interval after its
  // moment, or one interval from now if that moment has already passed.
  void fireDue(double limit, Mark scheduledBefore);

  // Stops every timer and hands back their tasks, so the caller destroys them
  // when nothing they might cancel on the way can reach this queue any more.
  std::vector<Task> detachAll();

  void release(HandleState& state) override;

  // Times each timer it fires into `trace` (or nothing, when null).
  void setTrace(TurnTrace* trace) { trace_ = trace; }

 private:
  struct Key {
    double due;
    std::uint64_t seq;
    auto operator<=>(const Key&) const = default;
  };
  struct State : HandleState {
    Key key{};
    double interval = 0;
    Task task;
  };

  void fire(const std::shared_ptr<State>& timer);

  const Clock& clock_;
  std::map<Key, std::shared_ptr<State>> timers_;
  std::uint64_t nextSeq_ = 0;
  TurnTrace* trace_ = nullptr;
};

}  // namespace base::detail
