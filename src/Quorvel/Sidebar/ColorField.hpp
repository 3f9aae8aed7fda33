#pragma once

// The two-dimensional colour field of the theme picker: hue from left to
// right, lighter towards the top and darker towards the bottom, with a knob
// that follows the pointer. A press or a drag picks the swatch under the
// pointer, clamped to the field's edges.

#include <array>
#include <optional>

#include "Base/Geometry.hpp"
#include "Quorvel/Common/Swatch.hpp"
#include "UI/Views.hpp"

namespace app {

struct ColorField {
  ui::Binding<std::optional<Swatch::Value>> swatch;

  // The 13 colours of the hue gradient: hue i/12, saturation 0.8, brightness
  // 0.95 (the first and the last the same red). Made once.
  static const std::array<ui::Color, 13>& hues();
  // The swatch at a spot given as fractions 0...1 of the field's width and
  // height: the hue of x, mixed towards white above the middle (90 % at the
  // top edge) and towards black below it (85 % at the bottom edge).
  static Swatch::Value hex(double x, double y);

  // One step of the pointer in a field of `size`: the knob's centre (the
  // point clamped to the field, a coordinate that is not a number counting
  // as 0) and the swatch there.
  struct Pick {
    base::Point dot;
    Swatch::Value swatch = 0;
    bool operator==(const Pick&) const = default;
  };
  static Pick pick(base::Point pointer, base::Size size);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
