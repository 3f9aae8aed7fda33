/*
 * Turns absolute axis positions into scroll deltas: describe stores a device's axes, and moved
 * compares each position with the one it kept.
 */
#include "Platform/ScrollAxes.hpp"

#include <algorithm>

namespace platform {

void ScrollAxes::describe(int device, const std::vector<Axis>& axes) {
  auto& kept = axes_[device];
  kept.clear();
  // moved divides by the increment, so a zero one must not get in.
  std::ranges::copy_if(axes, std::back_inserter(kept), [](const Axis& axis) { return axis.increment != 0; });
}

ScrollAxes::Movement ScrollAxes::moved(int device, const std::vector<std::pair<int, double>>& positions) {
  Movement movement;
  auto axes = axes_.find(device);
  if (axes == axes_.end()) return movement;
  for (const auto& [number, position] : positions) {
    auto axis = std::ranges::find(axes->second, number, &Axis::number);
    if (axis == axes->second.end()) continue;
    auto [last, first] = positions_.try_emplace({device, number}, position);
    if (first) continue;
    // With increment 15, going from 100 to 130 gives -30 / 15 * 10 = -20 points.
    double points = -(position - last->second) / axis->increment * pointsPerIncrement;
    last->second = position;
    (axis->horizontal ? movement.dx : movement.dy) += points;
  }
  return movement;
}

void ScrollAxes::forget(int device) {
  axes_.erase(device);
  std::erase_if(positions_, [&](const auto& entry) { return entry.first.first == device; });
}

}  // namespace platform
