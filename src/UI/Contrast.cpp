#include "UI/Contrast.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

Color over(const Color& top, const Color& below) {
  const double a = top.alpha + below.alpha * (1 - top.alpha);
  if (a <= 0) return Color::clear();
  auto mix = [&](double t, double b) { return (t * top.alpha + b * below.alpha * (1 - top.alpha)) / a; };
  return Color{mix(top.red, below.red), mix(top.green, below.green), mix(top.blue, below.blue), a};
}

double luminance(const Color& color) {
  auto linear = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(const Color& a, const Color& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace ui
