#pragma once

// Reveals a hidden sidebar panel while the pointer rests at the screen edge
// where the panel would stand, and hides it again once the pointer goes well
// past it. The controller polls the pointer while a panel is hidden, turns each
// position into an x with mouseX() and feeds it to update(). Touches no window.
//
// The edge x is the left edge of the panel's place: page min x - gap - width.
// Times ("now") are seconds on the monotonic clock (base::Clock::monotonic).

#include <limits>
#include <optional>

#include "Base/Geometry.hpp"

namespace sidebar {

class EdgeTrigger {
 public:
  // How far right of the edge the pointer still counts as at the edge.
  static constexpr double band = 6;
  // What mouseX() gives for a pointer that can neither reveal nor keep a
  // panel: never at the edge, always beyond the exit line.
  static constexpr double farAway = std::numeric_limits<double>::max();

  explicit EdgeTrigger(double width) : width(width) {}

  double dwell = 0.15;        // how long the pointer must rest at the edge, seconds
  double exitDistance = 40;   // how far past the revealed panel the pointer may go
  double width;               // the panel's width

  bool revealed() const { return revealed_; }

  // The x that update() works with: the edge x itself when the pointer is
  // within `band` right of it (or up to 8 points left), the pointer's x further
  // right, and farAway when there is no screen or the pointer is off the screen
  // (right edge excluded, top edge included), outside the page's height, or
  // more than 8 points left of the edge.
  static double mouseX(base::Point mouse, double edgeX, const base::Rect& page,
                       const std::optional<base::Rect>& screen);

  // Whether the panel is to be revealed now. Not revealed: a pointer at the
  // edge (within 1 point right of it) starts or continues a rest and reveals
  // once it has lasted `dwell`; any other x ends the rest. Revealed: stays so
  // until x passes edge x + width + exitDistance.
  bool update(double mouseX, double edgeX, double now);

  void reset() {
    revealed_ = false;
    touchedAt_.reset();
  }

 private:
  bool revealed_ = false;
  std::optional<double> touchedAt_;  // when the current rest at the edge began
};

}  // namespace sidebar
