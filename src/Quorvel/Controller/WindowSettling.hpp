#pragma once

// When the controller puts its windows right after things moved: settling
// runs a moment after the last reported move of a browser window, and the
// refit a while after the last screen change. Right after a screen change
// the refit is what puts the windows right, so settling holds back then.
//
// Main thread only.

#include <functional>
#include <memory>

#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"

namespace app {

class WindowSettling {
 public:
  // How long after the last reported move settling runs, seconds.
  static constexpr double settleDelay = 0.35;
  // Settling holds back this long after a screen change, seconds.
  static constexpr double screenChangeQuiet = 5;
  // How long after the last screen change the windows are refitted, seconds.
  static constexpr double refitDelay = 1.5;

  // `settle` and `refit` are what the controller does when their time comes;
  // the loop must outlive the settling.
  WindowSettling(base::RunLoop& loop, std::function<void()> settle, std::function<void()> refit);
  WindowSettling(const WindowSettling&) = delete;
  WindowSettling& operator=(const WindowSettling&) = delete;

  // Runs settle 0.35 s after the last call.
  void scheduleSettle();
  // Runs refit 1.5 s after the last call.
  void scheduleRefit();
  // The screens changed now: notes the time and schedules the refit.
  void screensChanged();
  // Whether the screens changed less than 5 s ago.
  bool screensChangedRecently() const;

 private:
  double now() const { return loop_.clock().monotonic(); }

  base::RunLoop& loop_;
  std::function<void()> settle_;
  std::function<void()> refit_;
  base::Timer settleTimer_;
  base::Timer refitTimer_;
  double screensChangedAt_ = -1e12;  // monotonic; the distant past

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<WindowSettling> weak_{this};
};

}  // namespace app
