#pragma once

// The run loop of the X11 tests: virtual time, pumped by the test.

#include <memory>
#include <vector>

#include "Base/RunLoop.hpp"

namespace platform::x11::testing {

class TestLoop final : public base::RunLoop {
 public:
  TestLoop();
  ~TestLoop() override;
  const base::Clock& clock() const override { return clock_; }
  base::Timer schedule(double delay, Task task) override;
  base::Timer every(double interval, Task task) override;
  void post(Task task) override;
  base::Watch watch(int fd, base::IO events, std::function<void(base::IO)> callback) override;
  void run() override {}
  void quit() override {}

  // Runs posted tasks and the callbacks of ready descriptors.
  void runPending();
  // Moves virtual time forward, firing due timers.
  void advance(double seconds);

 private:
  struct Entry;
  struct WatchEntry;
  base::ManualClock clock_;
  std::vector<Task> posted_;
  std::vector<std::shared_ptr<Entry>> timers_;
  std::vector<std::shared_ptr<WatchEntry>> watches_;
};

}  // namespace platform::x11::testing
