#pragma once

// The main thread's run loop: timers, tasks posted from any thread, and
// descriptor watches. Two implementations share this interface:
// SystemRunLoop (epoll and an eventfd, on the real clocks) and ManualRunLoop
// (virtual time for tests: nothing happens until the test advances it).
//
// Ordering promises:
// - Timers fire earliest first; timers due at the same moment fire in the order
//   they were scheduled. A repeating timer that runs late schedules its next
//   turn from now rather than firing the missed turns in a burst.
// - post() is first in, first out per posting thread. A posted task may post
//   again; that task runs on a later turn, never inside the current one.
// - A Timer or Watch handle that is destroyed or cancelled never fires again,
//   also when it is cancelled by another callback of the same turn.
// - A turn runs the tasks posted so far, then the watches found ready, then
//   the timers that were due when it began; a timer scheduled during a turn
//   waits for a later one, even with no delay. The posted tasks of a turn run
//   within a budget (a few milliseconds on the loop's clock, at most a
//   thousand or so tasks; at least one): those left over stay queued, in
//   order, ahead of later ones, for the next turn. So however many tasks
//   pour in, timers that are due fire within a bounded time. In
//   SystemRunLoop a quit() ends the posted tasks of the turn at the next one;
//   the others stay queued, in order, for a later run().
// - An exception never leaves a callback into the loop: it is reported on one
//   line of standard error ("Sidebar: run loop callback failed: ...") and the
//   loop goes on with the next callback.
//
// Everything but post() and quit() belongs to the loop's thread, handles
// included. Handles may outlive their loop; they are inactive then.

#include <functional>
#include <memory>

#include "Base/Clock.hpp"

namespace base {

namespace detail {
// What a handle shares with its loop; defined in Base/RunLoopDetail.hpp.
struct HandleState;

// What a timer and a watch are to their owner: a handle that ends what it
// stands for when cancelled or destroyed, so that nothing fires for an owner
// that is gone. Move-only; one moved onto another ends the one it replaces.
class LoopHandle {
 public:
  LoopHandle() = default;
  explicit LoopHandle(std::shared_ptr<HandleState> state) : state_(std::move(state)) {}
  LoopHandle(LoopHandle&&) noexcept = default;
  LoopHandle& operator=(LoopHandle&& other) noexcept;
  LoopHandle(const LoopHandle&) = delete;
  LoopHandle& operator=(const LoopHandle&) = delete;
  ~LoopHandle();

  void cancel();
  // Scheduled and not yet ended (a repeating timer, and a watch, stay active
  // until cancelled).
  bool active() const;

 private:
  std::shared_ptr<HandleState> state_;
};
}  // namespace detail

// A pending timer. Destroying the handle cancels it, so a timer whose owner is
// gone never fires. Move-only.
class [[nodiscard]] Timer : public detail::LoopHandle {
 public:
  using LoopHandle::LoopHandle;
};

enum class IO { read = 1, write = 2, readWrite = 3 };

// A descriptor watch; destroying the handle stops it. Move-only.
class [[nodiscard]] Watch : public detail::LoopHandle {
 public:
  using LoopHandle::LoopHandle;
};

class RunLoop {
 public:
  using Task = std::function<void()>;

  virtual ~RunLoop() = default;

  virtual const Clock& clock() const = 0;

  // Runs `task` once, `delay` seconds from now (0 or less: on the next turn).
  virtual Timer schedule(double delay, Task task) = 0;
  // Runs `task` every `interval` seconds (which must be positive), the first
  // time one interval from now.
  virtual Timer every(double interval, Task task) = 0;

  // Thread-safe: queues `task` for the loop's thread and wakes the loop.
  virtual void post(Task task) = 0;
  // Whether the loop is behind: its last turn ran out of its budget before
  // its posted tasks did (a flood of events). A task posted now may wait
  // several turns; a timer due now fires at the end of the next one.
  virtual bool backlogged() const = 0;

  // Calls `callback` on the loop's thread with what the descriptor is ready
  // for, within `events`. Hang-ups and errors are reported as readable (and as
  // writable to a watch that asked for that), so a read or write meets them.
  // Several watches may share a descriptor. Cancel the watch before closing
  // the descriptor. A descriptor that cannot be watched (closed, a regular
  // file) gives an inactive Watch and a line on standard error.
  virtual Watch watch(int fd, IO events, std::function<void(IO ready)> callback) = 0;

  // Runs until quit(). quit() is thread-safe and may be called before run(),
  // in which case that run() returns at once; each quit() ends one run().
  virtual void run() = 0;
  virtual void quit() = 0;
};

class SystemRunLoop final : public RunLoop {
 public:
  SystemRunLoop();
  ~SystemRunLoop() override;

  const Clock& clock() const override;
  Timer schedule(double delay, Task task) override;
  Timer every(double interval, Task task) override;
  void post(Task task) override;
  bool backlogged() const override;
  Watch watch(int fd, IO events, std::function<void(IO ready)> callback) override;
  void run() override;
  void quit() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Virtual time. Posted tasks run on runPending() and at the start of every
// advance(); advance(seconds) then fires every timer that falls due within the
// span (its end included) in time order, moving the clock to each timer's
// moment before firing it (including timers scheduled by timers inside the
// span), and ends with the clock at now + seconds. At each moment it stops
// on, it also runs what the timers posted, as a real loop would before the
// next timer. Descriptor watches are polled without blocking on every turn.
class ManualRunLoop final : public RunLoop {
 public:
  explicit ManualRunLoop(Date start = Date{});
  ~ManualRunLoop() override;

  const Clock& clock() const override;
  ManualClock& manualClock();
  Timer schedule(double delay, Task task) override;
  Timer every(double interval, Task task) override;
  void post(Task task) override;
  bool backlogged() const override;
  Watch watch(int fd, IO events, std::function<void(IO ready)> callback) override;
  // Runs posted tasks and timers due now until none is left (bounded, so a
  // task that always posts again cannot hang a test).
  void run() override;
  void quit() override;

  void advance(double seconds);
  // One turn: the tasks posted so far, the watches ready now, the timers due now.
  void runPending();
  // Timers still scheduled (for tests that check nothing is left running).
  int pendingTimers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
