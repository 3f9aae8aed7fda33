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

#include <functional>
#include <memory>

#include "Base/Clock.hpp"

namespace base {

namespace detail {
struct HandleState;
}

// A pending timer. Destroying the handle cancels it, so a timer whose owner is
// gone never fires. Move-only.
class [[nodiscard]] Timer {
 public:
  Timer() = default;
  explicit Timer(std::shared_ptr<detail::HandleState> state) : state_(std::move(state)) {}
  Timer(Timer&&) noexcept = default;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  void cancel();
  // Scheduled and not yet fired (a repeating timer stays active until cancelled).
  bool active() const;

 private:
  std::shared_ptr<detail::HandleState> state_;
};

enum class IO { read = 1, write = 2, readWrite = 3 };

// A descriptor watch; destroying the handle stops it. Move-only.
class [[nodiscard]] Watch {
 public:
  Watch() = default;
  explicit Watch(std::shared_ptr<detail::HandleState> state) : state_(std::move(state)) {}
  Watch(Watch&&) noexcept = default;
  Watch& operator=(Watch&& other) noexcept;
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch();

  void cancel();
  bool active() const;

 private:
  std::shared_ptr<detail::HandleState> state_;
};

class RunLoop {
 public:
  using Task = std::function<void()>;

  virtual ~RunLoop() = default;

  virtual const Clock& clock() const = 0;

  // Runs `task` once, `delay` seconds from now (0 or less: on the next turn).
  virtual Timer schedule(double delay, Task task) = 0;
  // Runs `task` every `interval` seconds, the first time one interval from now.
  virtual Timer every(double interval, Task task) = 0;

  // Thread-safe: queues `task` for the loop's thread and wakes the loop.
  virtual void post(Task task) = 0;

  // Calls `callback` on the loop's thread with what the descriptor is ready
  // for (hang-ups and errors are reported as readable, so a read sees them).
  virtual Watch watch(int fd, IO events, std::function<void(IO ready)> callback) = 0;

  // Runs until quit(). quit() is thread-safe and may be called before run().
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
  Watch watch(int fd, IO events, std::function<void(IO ready)> callback) override;
  void run() override;
  void quit() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Virtual time. Posted tasks run on runPending() and at the start of every
// advance(); advance(seconds) then fires every timer that falls due within the
// span in time order, moving the clock to each timer's moment before firing it
// (including timers that fired timers scheduled inside the span), and ends
// with the clock at now + seconds. Descriptor watches are polled without
// blocking by runPending() and advance().
class ManualRunLoop final : public RunLoop {
 public:
  explicit ManualRunLoop(Date start = Date{});
  ~ManualRunLoop() override;

  const Clock& clock() const override;
  ManualClock& manualClock();
  Timer schedule(double delay, Task task) override;
  Timer every(double interval, Task task) override;
  void post(Task task) override;
  Watch watch(int fd, IO events, std::function<void(IO ready)> callback) override;
  // Runs posted tasks and timers due now until none is left (bounded, so a
  // task that always posts again cannot hang a test).
  void run() override;
  void quit() override;

  void advance(double seconds);
  void runPending();
  // Timers still scheduled (for tests that check nothing is left running).
  int pendingTimers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
