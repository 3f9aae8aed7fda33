#pragma once

// What the run loops share privately: the state behind a Timer or Watch
// handle, and the guard every callback of a loop runs under. Not for use
// outside Base's run loops.

#include <exception>
#include <utility>

namespace base::detail {

struct HandleState;

// The part of a loop that keeps handles (its timer queue, its watch set).
class HandleOwner {
 public:
  // The handle was cancelled or destroyed: forget it and drop its callback.
  virtual void release(HandleState& state) = 0;

 protected:
  ~HandleOwner() = default;
};

// Shared by a handle and the loop that runs it; loop thread only. `owner` is
// cleared when the callback is done for good (a one-shot timer fired) or when
// the loop goes before the handle, so cancelling later does nothing.
struct HandleState {
  bool live = true;
  HandleOwner* owner = nullptr;

  void cancel() {
    live = false;
    if (auto* o = std::exchange(owner, nullptr)) o->release(*this);
  }
};

// Logs one line, "Sidebar: run loop callback failed: <what>".
void reportCallbackFailure(const char* what);

// Runs a callback of the loop; an exception is reported and goes no further,
// so one failing task never stops the loop or the tasks after it.
template <class F>
void runGuarded(F&& callback) {
  try {
    std::forward<F>(callback)();
  } catch (const std::exception& e) {
    reportCallbackFailure(e.what());
  } catch (...) {
    reportCallbackFailure("an exception that is not a std::exception");
  }
}

}  // namespace base::detail
