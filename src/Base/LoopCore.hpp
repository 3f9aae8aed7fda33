#pragma once

// The machinery both run loops share: an epoll set with an eventfd to wake
// it, the queue of posted tasks, the descriptor watches and the timers. The
// loops differ only in their clock and in how long a turn may wait.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/RunLoop.hpp"
#include "Base/RunLoopDetail.hpp"
#include "Base/TimerQueue.hpp"
#include "Base/TurnTrace.hpp"

namespace base::detail {

class LoopCore final : public HandleOwner {
 public:
  using Task = std::function<void()>;
  using WatchCallback = std::function<void(IO ready)>;

  explicit LoopCore(const Clock& clock);
  ~LoopCore();
  LoopCore(const LoopCore&) = delete;
  LoopCore& operator=(const LoopCore&) = delete;

  const Clock& clock() const { return clock_; }
  TimerQueue& timers() { return timers_; }
  const TimerQueue& timers() const { return timers_; }

  // How long the posted tasks of one turn may run, on the loop's clock, and
  // how many of them at most: the rest wait, in order, for the next turn, so
  // a flood of events never holds up the timers that are due (a save, a
  // frame) for longer than this. One task always runs, however long it takes.
  static constexpr double postedTimePerTurn = 0.004;
  static constexpr std::size_t postedPerTurn = 1024;

  // Any thread. Appends under the lock and wakes the loop if it may be waiting.
  void post(Task task);
  bool hasPosted() const;
  // Loop thread. Whether the loop is behind: in the last turn, the budget ran
  // out before the posted tasks did, or the turn as a whole outlasted it
  // while more tasks came in.
  bool behind() const { return behind_; }

  // An inactive Watch, with a line on standard error, if the descriptor cannot
  // be watched (closed, or a regular file).
  Watch watch(int fd, IO events, WatchCallback callback);

  // One turn: waits up to `timeoutMs` (0: not at all, -1: until something
  // happens) for a descriptor or a wake-up, then runs the tasks posted so far
  // (within the budget above), the watches found ready, and the timers due
  // when the wait ended. Tasks left over keep hasPosted() true. With
  // setQuitCutsTurn(true), a quit() stops the posted tasks at the next one;
  // those left wait, in order.
  void turn(int timeoutMs);
  void setQuitCutsTurn(bool cuts) { quitCutsTurn_ = cuts; }
  // Logs the turns slower than the trace's threshold (see TurnTrace); none
  // by default.
  void setTrace(std::unique_ptr<TurnTrace> trace);

  // Any thread. quit() wakes the loop; takeQuit() answers whether quit() was
  // called since it last answered true.
  void quit();
  bool takeQuit() { return quitRequested_.exchange(false); }

  void release(HandleState& state) override;

 private:
  struct WatchState : HandleState {
    std::uint64_t id = 0;
    int fd = -1;          // the descriptor registered with epoll
    bool ownsFd = false;  // a duplicate of the caller's, made for a second watch
    IO events = IO::read;
    WatchCallback callback;
  };
  struct Ready {
    std::shared_ptr<WatchState> watch;
    IO io;
  };

  void wake();
  void drainWake();
  // `started`: when the turn's work began, on the loop's clock. Answers
  // whether the budget ran out before the tasks did.
  bool runPosted(double started);
  void dispatch(const Ready& ready);
  void unregister(WatchState& watch);

  const Clock& clock_;
  int epoll_ = -1;
  int wake_ = -1;
  TimerQueue timers_;

  mutable std::mutex postedLock_;
  std::deque<Task> posted_;  // guarded by postedLock_
  bool behind_ = false;  // loop thread only
  std::atomic<bool> quitRequested_{false};
  bool quitCutsTurn_ = false;
  std::unique_ptr<TurnTrace> trace_;

  std::unordered_map<std::uint64_t, std::shared_ptr<WatchState>> watches_;
  // Which watch registered a descriptor under its own number, so a stale
  // watch (its descriptor closed and the number reused) never removes the
  // registration of a newer one.
  std::unordered_map<int, std::uint64_t> registeredBy_;
  std::uint64_t nextWatchId_ = 1;  // 0 marks the wake-up descriptor
};

}  // namespace base::detail
