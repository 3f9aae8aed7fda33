#pragma once

// SIGTERM and SIGINT delivered as ordinary events of the run loop, so that a
// signal ends the application through the same path as quitting (saving
// included) instead of cutting it off in the middle of some work.
//
// Installing blocks the two signals in the calling thread, and so in every
// thread it starts afterwards: install before any thread is made. Programs
// started through base::spawn get the default mask back.

#include <functional>
#include <memory>

#include "Base/Result.hpp"
#include "Base/RunLoop.hpp"

namespace app {

class TerminationSignals {
 public:
  // `onSignal` runs on the loop's thread with the signal's number, once per
  // signal received.
  static base::Result<std::unique_ptr<TerminationSignals>> install(base::RunLoop& loop,
                                                                  std::function<void(int)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  TerminationSignals() = default;
  void drain();

  int fd_ = -1;
  base::Watch watch_;
  std::function<void(int)> onSignal_;
};

}  // namespace app
