#pragma once

// What fills a shape or colours text: a plain colour, a linear gradient or
// a radial one. Gradient points are unit points of the painted rectangle
// (0,0 is its top leading corner, 1,1 its bottom trailing corner).

#include <initializer_list>
#include <iosfwd>
#include <utility>
#include <variant>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Color.hpp"

typedef struct _cairo cairo_t;

namespace ui {

struct UnitPoint {
  double x = 0;
  double y = 0;
  bool operator==(const UnitPoint&) const = default;

  static constexpr UnitPoint topLeading() { return {0, 0}; }
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint topTrailing() { return {1, 0}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint center() { return {0.5, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
  static constexpr UnitPoint bottomLeading() { return {0, 1}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
};

struct GradientStop {
  Color color;
  double location = 0;  // 0...1 along the line from start to end
  bool operator==(const GradientStop&) const = default;
};

struct LinearGradient {
  std::vector<GradientStop> stops;
  UnitPoint start = UnitPoint::top();
  UnitPoint end = UnitPoint::bottom();
  bool operator==(const LinearGradient&) const = default;

  // Colours spread evenly from start to end.
  static LinearGradient evenly(std::initializer_list<Color> colors, UnitPoint start = UnitPoint::top(),
                               UnitPoint end = UnitPoint::bottom());
};

// Circles about `center`: the first stop at `startRadius` points from it,
// the last at `endRadius` points; inside and beyond them the end colours
// stay.
struct RadialGradient {
  std::vector<GradientStop> stops;
  UnitPoint center = UnitPoint::center();
  double startRadius = 0;
  double endRadius = 0;
  bool operator==(const RadialGradient&) const = default;

  // Colours spread evenly from the start radius to the end radius.
  static RadialGradient evenly(std::initializer_list<Color> colors, UnitPoint center, double startRadius,
                               double endRadius);
};

class Paint {
 public:
  Paint(Color color) : value_(color) {}                    // NOLINT: a colour is a paint
  Paint(LinearGradient gradient) : value_(std::move(gradient)) {}  // NOLINT
  Paint(RadialGradient gradient) : value_(std::move(gradient)) {}  // NOLINT
  bool operator==(const Paint&) const = default;

  const Color* color() const { return std::get_if<Color>(&value_); }
  const LinearGradient* gradient() const { return std::get_if<LinearGradient>(&value_); }
  const RadialGradient* radialGradient() const { return std::get_if<RadialGradient>(&value_); }
  // Multiplies every opacity by `factor`.
  Paint opacity(double factor) const;
  bool isClear() const;

  // Makes this paint the source of `cr`, with gradient points mapped onto `bounds`.
  void setSource(cairo_t* cr, const base::Rect& bounds) const;

 private:
  std::variant<Color, LinearGradient, RadialGradient> value_;
};

std::ostream& operator<<(std::ostream& out, const Paint& paint);

}  // namespace ui
