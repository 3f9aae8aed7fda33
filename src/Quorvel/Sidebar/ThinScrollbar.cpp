/*
 * Computes the scroll thumb's size and place from the scroll metrics and draws it as a capsule.
 */
#include "Quorvel/Sidebar/ThinScrollbar.hpp"

#include <algorithm>
#include <ostream>

namespace app {

std::optional<ThinScrollbar::Thumb> ThinScrollbar::thumb(const ScrollMetrics& metrics) {
  const double content = metrics.content;
  const double visible = metrics.visible;
  // Written as negations so that NaN metrics give no thumb either; past this line both divisors
  // are above zero.
  if (!(content > visible) || !(visible > 0)) return std::nullopt;
  // With 400 of 1600 points visible the height is 400 * 400 / 1600 = 100; at offset 600 progress
  // is 600 / 1200 = 0.5 and top is 150.
  const double height = std::min(std::max(visible * visible / content, minHeight), visible);
  const double progress = std::clamp(metrics.offset / (content - visible), 0.0, 1.0);
  return Thumb{height, (visible - height) * progress};
}

ui::View ThinScrollbar::body(ui::Ctx&) const {
  const std::optional<Thumb> shown = thumb(metrics);
  if (!shown) return ui::View();
  return ui::Capsule()
      .fill(color.opacity(opacity))
      .frame(width, shown->height)
      .offset(-inset, shown->top)
      // An indicator only: the rows under it keep their clicks.
      .allowsHitTesting(false);
}

std::ostream& operator<<(std::ostream& out, const ThinScrollbar::Thumb& thumb) {
  return out << "{height " << thumb.height << ", top " << thumb.top << "}";
}

}  // namespace app
