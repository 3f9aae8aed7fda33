/*
 * Gives precise scroll events a phase and keeps the last one, while each arrival sets restTimer_
 * anew; end() runs from that timer and sends the kept event on without its deltas.
 */
#include "Platform/ScrollGesture.hpp"

namespace platform {

ScrollGesture::ScrollGesture(base::RunLoop& loop, std::function<void(const ScrollEvent&)> deliver, double rest)
    : loop_(loop), deliver_(std::move(deliver)), rest_(rest) {}

void ScrollGesture::scrolled(ScrollEvent event) {
  if (!event.precise) {
    event.phase = ScrollEvent::Phase::none;
    deliver_(event);
    return;
  }
  event.phase = inProgress_ ? ScrollEvent::Phase::changed : ScrollEvent::Phase::began;
  inProgress_ = true;
  last_ = event;
  // The timer is owned here: a gesture destroyed with its window ends nothing.
  restTimer_ = loop_.schedule(rest_, [this] { end(); });
  deliver_(event);
}

void ScrollGesture::end() {
  // Cleared before delivering, so a scroll sent from within deliver_ begins a new gesture.
  inProgress_ = false;
  ScrollEvent ended = last_;
  ended.dx = 0;
  ended.dy = 0;
  ended.phase = ScrollEvent::Phase::ended;
  deliver_(ended);
}

}  // namespace platform
