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

namespace {

// A colour as it lands in a pixel: the painter takes each channel to 16 bits,
// rounded, and the 8 bits of the pixel are the top ones, cut. A colour found
// to read at exactly 4.5:1 in exact arithmetic may show a step lighter, and
// read below it: what reads is judged on the pixels.
Color asDrawn(const Color& color) {
  auto channel = [](double value) {
    const long wide = std::lround(std::clamp(value, 0.0, 1.0) * 65535);
    return static_cast<double>(wide >> 8) / 255;
  };
  return Color{channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}

// The contrast of `text` painted over the opaque `behind`, as drawn.
double drawnContrast(const Color& text, const Color& behind) {
  return contrastRatio(asDrawn(over(text, behind)), asDrawn(behind));
}

}  // namespace

double contrastOver(const TextOnSurfaces& entry, const Color& backdrop) {
  Color behind = backdrop;
  for (auto it = entry.surfaces.rbegin(); it != entry.surfaces.rend(); ++it) behind = over(*it, behind);
  return drawnContrast(entry.text, behind);
}

Color readableAgainst(const Color& color, const Color& extreme, const std::vector<Color>& behind, double minimum) {
  auto mixed = [&](double share) {
    return Color{color.red + (extreme.red - color.red) * share, color.green + (extreme.green - color.green) * share,
                 color.blue + (extreme.blue - color.blue) * share, color.alpha + (1 - color.alpha) * share};
  };
  auto reads = [&](const Color& candidate) {
    return std::ranges::all_of(behind, [&](const Color& b) {
      return drawnContrast(candidate, b) >= minimum;
    });
  };
  if (reads(color)) return color;
  if (!reads(mixed(1))) return mixed(1);
  // The least share that reads, found by halving: contrast grows with it.
  double low = 0;
  double high = 1;
  for (int step = 0; step < 24; ++step) {
    const double mid = (low + high) / 2;
    (reads(mixed(mid)) ? high : low) = mid;
  }
  return mixed(high);
}

}  // namespace ui
