#pragma once

// Gives precise scrolling the course of a gesture where the system reports
// none (X11's smooth-scroll valuators): the first precise delta after a rest
// begins a gesture, later ones change it, and once no delta has come for
// `rest` seconds an event without deltas, at the last event's place, ends
// it. Wheel clicks (not precise) pass through without a phase and leave a
// gesture under way as it is. Destroying the gesture ends nothing later.

#include <functional>

#include "Base/RunLoop.hpp"
#include "Platform/InputEvent.hpp"

namespace platform {

class ScrollGesture {
 public:
  static constexpr double defaultRest = 0.15;

  ScrollGesture(base::RunLoop& loop, std::function<void(const ScrollEvent&)> deliver, double rest = defaultRest);
  ScrollGesture(const ScrollGesture&) = delete;
  ScrollGesture& operator=(const ScrollGesture&) = delete;

  // Delivers `event` with its phase (precise) or as it is (wheel clicks).
  void scrolled(ScrollEvent event);
  bool inProgress() const { return inProgress_; }

 private:
  void end();

  base::RunLoop& loop_;
  std::function<void(const ScrollEvent&)> deliver_;
  double rest_;
  bool inProgress_ = false;
  ScrollEvent last_;
  base::Timer restTimer_;
};

}  // namespace platform
