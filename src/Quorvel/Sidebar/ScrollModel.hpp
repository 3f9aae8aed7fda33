#pragma once

// The scroll geometry of the current Space's list and whether its thin scroll
// bar shows, shared by every page of one sidebar view and by its scroll
// chrome. The current page's list writes the geometry and bumps `tick` on
// every movement; the chrome hides the bar again a moment after the last
// tick. Each setter notifies only on a real change, so writing an unchanged
// geometry redraws nothing.

#include <cstdint>
#include <ostream>

#include "Base/Observed.hpp"

namespace app {

// In points: how far the list is scrolled from its top, the height of its
// content, and the height of the area that shows it.
struct ScrollMetrics {
  double offset = 0;
  double content = 0;
  double visible = 0;
  bool operator==(const ScrollMetrics&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScrollMetrics& metrics);

class ScrollModel {
 public:
  const ScrollMetrics& metrics() const { return metrics_(); }
  void setMetrics(ScrollMetrics metrics) { metrics_.set(metrics); }

  bool showBar() const { return showBar_(); }
  void setShowBar(bool show) { showBar_.set(show); }

  std::int64_t tick() const { return tick_(); }
  void setTick(std::int64_t tick) { tick_.set(tick); }

 private:
  base::Observed<ScrollMetrics> metrics_;
  base::Observed<bool> showBar_{false};
  base::Observed<std::int64_t> tick_{0};
};

}  // namespace app
