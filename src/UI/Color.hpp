#pragma once

// A colour in sRGB with an opacity, each component 0...1, not premultiplied.

#include <iosfwd>

namespace ui {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  bool operator==(const Color&) const = default;

  static constexpr Color rgb(double red, double green, double blue, double alpha = 1) {
    return Color{red, green, blue, alpha};
  }
  // Components given as 0...255, as designs often write them.
  static constexpr Color rgb255(int red, int green, int blue, double alpha = 1) {
    return Color{red / 255.0, green / 255.0, blue / 255.0, alpha};
  }
  static constexpr Color gray(double white, double alpha = 1) { return Color{white, white, white, alpha}; }

  // This colour with its opacity multiplied by `factor`.
  constexpr Color opacity(double factor) const { return Color{red, green, blue, alpha * factor}; }

  static constexpr Color clear() { return Color{0, 0, 0, 0}; }
  static constexpr Color black() { return Color{0, 0, 0, 1}; }
  static constexpr Color white() { return Color{1, 1, 1, 1}; }
};

std::ostream& operator<<(std::ostream& out, const Color& c);

}  // namespace ui
