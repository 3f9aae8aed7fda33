#pragma once

// SIGTERM and SIGINT end the application through the same path as quitting
// (saving included) instead of cutting it off in the middle of some work, and
// at once, however many browser events wait in the run loop's queue: a thread
// of our own waits for the signal and asks the loop to quit, which stops the
// loop's turn at its next task and leaves the queued events unhandled. The
// caller then quits as the user would (received() tells it to).
//
// Installing blocks the two signals in the calling thread, and so in every
// thread it starts afterwards: install before any thread is made. Programs
// started through base::spawn get the default mask back.

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "Base/Result.hpp"
#include "Base/RunLoop.hpp"

namespace app {

class TerminationSignals {
 public:
  static base::Result<std::unique_ptr<TerminationSignals>> install(base::RunLoop& loop);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first signal received, once one was.
  std::optional<int> received() const;

 private:
  TerminationSignals() = default;
  void wait(base::RunLoop& loop);

  int fd_ = -1;
  int stop_ = -1;  // an eventfd that ends the waiting thread
  std::atomic<int> received_{0};
  std::thread waiter_;
};

}  // namespace app
