#include "Quorvel/Controller/WindowSettling.hpp"

namespace app {

WindowSettling::WindowSettling(base::RunLoop& loop, std::function<void()> settle, std::function<void()> refit)
    : loop_(loop), settle_(std::move(settle)), refit_(std::move(refit)) {}

void WindowSettling::scheduleSettle() {
  std::weak_ptr<bool> alive = alive_;
  settleTimer_ = loop_.schedule(settleDelay, [this, alive] {
    if (!alive.expired()) settle_();
  });
}

void WindowSettling::scheduleRefit() {
  std::weak_ptr<bool> alive = alive_;
  refitTimer_ = loop_.schedule(refitDelay, [this, alive] {
    if (!alive.expired()) refit_();
  });
}

void WindowSettling::screensChanged() {
  screensChangedAt_ = now();
  scheduleRefit();
}

bool WindowSettling::screensChangedRecently() const { return now() - screensChangedAt_ < screenChangeQuiet; }

}  // namespace app
