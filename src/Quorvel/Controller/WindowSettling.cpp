/*
 * Debounces two callbacks on the run loop: each new call replaces the pending timer, so a burst of
 * moves ends in one run.
 */
#include "Quorvel/Controller/WindowSettling.hpp"

namespace app {

WindowSettling::WindowSettling(base::RunLoop& loop, std::function<void()> settle, std::function<void()> refit)
    : loop_(loop), settle_(std::move(settle)), refit_(std::move(refit)) {}

void WindowSettling::scheduleSettle() {
  base::WeakPtr<WindowSettling> alive = weak_.weak();
  settleTimer_ = loop_.schedule(settleDelay, [this, alive] {
    if (alive) settle_();
  });
}

void WindowSettling::scheduleRefit() {
  base::WeakPtr<WindowSettling> alive = weak_.weak();
  refitTimer_ = loop_.schedule(refitDelay, [this, alive] {
    if (alive) refit_();
  });
}

void WindowSettling::screensChanged() {
  screensChangedAt_ = now();
  scheduleRefit();
}

// Before the first screen change the start value of -1e12 leaves a huge difference, so the answer
// is false.
bool WindowSettling::screensChangedRecently() const { return now() - screensChangedAt_ < screenChangeQuiet; }

}  // namespace app
