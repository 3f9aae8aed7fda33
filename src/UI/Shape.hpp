#pragma once

// The outline of a shape, drawn into whatever rectangle it is given.
// Continuous corners follow a curvature-continuous curve that starts about
// 1.53 radii before the corner (the smooth "squircle" corner), not a quarter
// circle; a radius larger than the rectangle allows is reduced to fit.

#include <iosfwd>
#include <vector>

#include "Base/Geometry.hpp"

typedef struct _cairo cairo_t;

namespace ui {

enum class CornerStyle { circular, continuous };

struct StrokeStyle {
  double lineWidth = 1;
  std::vector<double> dash;  // lengths on and off; empty: a solid line
  double dashPhase = 0;
  bool operator==(const StrokeStyle&) const = default;
};

struct Shape {
  enum class Kind { rectangle, roundedRectangle, circle, capsule, ellipse };

  // How far before its corner a continuous corner starts, in radii.
  static constexpr double continuousExtent = 1.52866483;

  Kind kind = Kind::rectangle;
  double cornerRadius = 0;
  CornerStyle style = CornerStyle::continuous;

  bool operator==(const Shape&) const = default;

  static Shape rectangle() { return {}; }
  static Shape roundedRectangle(double radius, CornerStyle style = CornerStyle::continuous) {
    return {Kind::roundedRectangle, radius, style};
  }
  // A circle as large as fits, centred.
  static Shape circle() { return {Kind::circle, 0, CornerStyle::circular}; }
  // Fully rounded ends along the longer side.
  static Shape capsule() { return {Kind::capsule, 0, CornerStyle::circular}; }
  static Shape ellipse() { return {Kind::ellipse, 0, CornerStyle::circular}; }

  // Adds the closed outline in `bounds` to the current path of `cr`.
  void addPath(cairo_t* cr, const base::Rect& bounds) const;
  // Whether `point` lies inside the outline (corners taken as circular).
  bool contains(const base::Rect& bounds, base::Point point) const;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape);

}  // namespace ui
