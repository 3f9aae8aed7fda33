#pragma once

// Smooth scrolling from pointers that report their scroll axes as absolute
// positions (X11's XInput2 scroll valuators): the movement of each axis
// since the last event, in points and signed as ScrollEvent's deltas are
// (scrolling down or right raises an axis; the content moves the other way).
// An axis keeps counting while the pointer is elsewhere, so the first
// position after a restart only sets where the next movement starts.

#include <map>
#include <utility>
#include <vector>

namespace platform {

class ScrollAxes {
 public:
  // One wheel click's worth of smooth scrolling.
  static constexpr double pointsPerIncrement = 10;

  struct Axis {
    int number = 0;         // the valuator's number on its device
    bool horizontal = false;
    double increment = 1;   // the axis movement of one wheel click
  };
  struct Movement {
    double dx = 0;
    double dy = 0;
    bool any() const { return dx != 0 || dy != 0; }
  };

  // Whether the device's axes were described (also as none).
  bool knows(int device) const { return axes_.contains(device); }
  // The device's scroll axes; those with no increment are left out.
  void describe(int device, const std::vector<Axis>& axes);
  // The movement the reported valuator positions (number, position) make.
  // Valuators that are no scroll axis (the pointer's x and y) are passed over.
  Movement moved(int device, const std::vector<std::pair<int, double>>& positions);
  // The pointer came back: every axis starts again.
  void restart() { positions_.clear(); }
  // The device changed: its axes are to be described again.
  void forget(int device);

 private:
  std::map<int, std::vector<Axis>> axes_;
  std::map<std::pair<int, int>, double> positions_;  // (device, number) -> last position
};

}  // namespace platform
