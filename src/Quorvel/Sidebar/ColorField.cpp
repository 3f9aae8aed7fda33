/*
 * Computes the colour under a pointer position and paints gradients that show the same field.
 * `pick` clamps the pointer and turns it into fractions, and `hex` turns those into a swatch;
 * `body` stores both results on each step of a press or drag. The painted layers and `hex` share
 * the saturation, brightness and mixing strengths, so a change to one side needs the same change
 * on the other.
 */
#include "Quorvel/Sidebar/ColorField.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double kSaturation = 0.8;
constexpr double kBrightness = 0.95;

struct Components {
  double r, g, b;
};

// The standard conversion from hue, saturation and brightness; hue 1 is the
// same red as hue 0.
Components fromHSB(double hue, double saturation, double brightness) {
  // Dropping the whole part wraps the hue; times 6, the integer part is the sector and the rest
  // the position in it. Hue 0.5 gives h = 3 and f = 0, so at the field's settings the result is
  // {0.19, 0.95, 0.95}.
  const double h = (hue - std::floor(hue)) * 6;
  // A tiny negative hue can round up to h = 6 here; the remainder brings it back to sector 0.
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = brightness * (1 - saturation);
  const double q = brightness * (1 - saturation * f);
  const double t = brightness * (1 - saturation * (1 - f));
  const double v = brightness;
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

Swatch::Value byteOf(double component) {
  // Rounded to nearest, halves away from zero.
  const double scaled = std::round(std::clamp(component, 0.0, 1.0) * 255);
  return static_cast<Swatch::Value>(scaled);
}

double clampedCoordinate(double value, double length) {
  // NaN fails every comparison, so `std::clamp` would not bring it into range.
  if (std::isnan(value)) return 0;
  // `std::clamp` needs its upper bound not below the lower one, hence the floor of 0 for a
  // negative length.
  return std::clamp(value, 0.0, std::max(length, 0.0));
}

}  // namespace

const std::array<ui::Color, 13>& ColorField::hues() {
  static const std::array<ui::Color, 13> colors = [] {
    std::array<ui::Color, 13> out{};
    for (int i = 0; i < 13; ++i) {
      const Components c = fromHSB(i / 12.0, kSaturation, kBrightness);
      out[static_cast<std::size_t>(i)] = ui::Color::rgb(c.r, c.g, c.b);
    }
    return out;
  }();
  return colors;
}

Swatch::Value ColorField::hex(double x, double y) {
  const Components c = fromHSB(x, kSaturation, kBrightness);
  double k = 0;
  double target = 0;
  // `k` is the share of white or black and falls to 0 at the middle from both sides, so the halves
  // meet without a step. At x = 0, y = 0 it is 0.9: red goes from 0.95 to 0.995 (254) and green
  // and blue from 0.19 to 0.919 (234). It stays within 0 to 1 only for y within 0 to 1.
  if (y < 0.5) {
    k = 2 * 0.9 * (0.5 - y);
    target = 1;
  } else {
    k = 2 * 0.85 * (y - 0.5);
    target = 0;
  }
  auto mix = [&](double v) { return v * (1 - k) + target * k; };
  return byteOf(mix(c.r)) * 65536 + byteOf(mix(c.g)) * 256 + byteOf(mix(c.b));
}

ColorField::Pick ColorField::pick(base::Point pointer, base::Size size) {
  const base::Point dot{clampedCoordinate(pointer.x, size.width), clampedCoordinate(pointer.y, size.height)};
  // An empty field has no fractions to compute; 0 avoids the division and gives the left or top
  // edge.
  const double fx = size.width > 0 ? dot.x / size.width : 0;
  const double fy = size.height > 0 ? dot.y / size.height : 0;
  return Pick{dot, hex(fx, fy)};
}

ui::View ColorField::body(ui::Ctx& ctx) const {
  auto dot = ctx.state<std::optional<base::Point>>("dot");
  const std::optional<Swatch::Value> chosen = swatch.get();
  const auto& h = hues();
  std::vector<ui::GradientStop> hueStops;
  for (std::size_t i = 0; i < h.size(); ++i) hueStops.push_back({h[i], static_cast<double>(i) / (h.size() - 1)});
  const ui::LinearGradient across{hueStops, ui::UnitPoint::leading(), ui::UnitPoint::trailing()};
  // These alphas, 0.9 here and 0.85 below, are the largest values of `k` in `hex`, and both fade
  // out at the middle as `k` does.
  const ui::LinearGradient lighter{{{ui::Color::gray(1, 0.9), 0}, {ui::Color::gray(1, 0), 0.5}}};
  const ui::LinearGradient darker{{{ui::Color::gray(0, 0), 0.5}, {ui::Color::gray(0, 0.85), 1}}};

  ui::View knob;
  // The knob's place is known only from a press in this view, so a swatch chosen beforehand shows
  // no knob.
  if (dot.get()) {
    const base::Point at = *dot.get();
    knob = ui::Circle()
               .fill(chosen ? Swatch::uiColor(*chosen) : ui::Color::clear())
               .overlay(ui::Circle().strokeBorder(ui::Color::white(), {.lineWidth = 3}))
               .frame(22, 22)
               .shadow(ui::Color::gray(0, 0.35), 3)
               .offset(at.x - 11, at.y - 11)
               .allowsHitTesting(false);
  }
  // Every position of a press and of the drag that follows moves the knob
  // and picks the colour under it; nothing more happens at the release.
  auto follow = [dot, swatch = swatch](base::Point pointer, base::Size size) {
    const Pick p = pick(pointer, size);
    dot.set(p.dot);
    swatch.set(p.swatch);
  };
  return ui::ZStack(ui::Alignment::topLeading(), {ui::View(across), ui::View(lighter), ui::View(darker), knob})
      .clipShape(ui::RoundedRectangle(12))
      .onPressDrag(follow)
      .accessibilityLabel("Theme colour");
}

}  // namespace app
