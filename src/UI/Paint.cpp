/*
 * Builds gradients, adjusts their opacity and turns a paint into a cairo source. Each operation
 * tries the plain colour first, then the linear gradient, and takes what is left as radial, which
 * holds because a paint stores one of these three. A new kind of paint would need a branch in each
 * of them.
 */
#include "UI/Paint.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace ui {

namespace {

std::vector<GradientStop> evenStops(std::initializer_list<Color> colors) {
  std::vector<GradientStop> stops;
  const std::size_t count = colors.size();
  std::size_t i = 0;
  for (const Color& color : colors) {
    // Three colours land at 0, 0.5 and 1; a single one goes to 0, which avoids dividing by zero.
    double location = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0;
    stops.push_back({color, location});
    ++i;
  }
  return stops;
}

void addStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops) {
  for (const GradientStop& stop : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue,
                                      stop.color.alpha);
  }
}

void scaleStops(std::vector<GradientStop>& stops, double factor) {
  for (GradientStop& stop : stops) stop.color = stop.color.opacity(factor);
}

// An empty list counts as clear.
bool allClear(const std::vector<GradientStop>& stops) {
  return std::none_of(stops.begin(), stops.end(), [](const GradientStop& stop) { return stop.color.alpha > 0; });
}

// Unit coordinates scale with the bounds: x = 0.5 in bounds starting at 10 and 200 wide gives 110.
// Values outside 0 to 1 are not clamped and land outside the bounds.
base::Point pointIn(const base::Rect& bounds, UnitPoint p) {
  return {bounds.x() + p.x * bounds.width(), bounds.y() + p.y * bounds.height()};
}

}  // namespace

LinearGradient LinearGradient::evenly(std::initializer_list<Color> colors, UnitPoint start, UnitPoint end) {
  return LinearGradient{evenStops(colors), start, end};
}

RadialGradient RadialGradient::evenly(std::initializer_list<Color> colors, UnitPoint center, double startRadius,
                                      double endRadius) {
  return RadialGradient{evenStops(colors), center, startRadius, endRadius};
}

// Works on a copy of the gradient, so this paint keeps its own stops.
Paint Paint::opacity(double factor) const {
  if (const Color* c = color()) return c->opacity(factor);
  if (const LinearGradient* linear = gradient()) {
    LinearGradient g = *linear;
    scaleStops(g.stops, factor);
    return g;
  }
  RadialGradient g = *radialGradient();
  scaleStops(g.stops, factor);
  return g;
}

bool Paint::isClear() const {
  if (const Color* c = color()) return c->alpha <= 0;
  if (const LinearGradient* linear = gradient()) return allClear(linear->stops);
  return allClear(radialGradient()->stops);
}

// Gradient points are in the user space of `cr`, so `bounds` must be given in the coordinates in
// force at this call.
void Paint::setSource(cairo_t* cr, const base::Rect& bounds) const {
  if (const Color* c = color()) {
    cairo_set_source_rgba(cr, c->red, c->green, c->blue, c->alpha);
    return;
  }
  cairo_pattern_t* pattern = nullptr;
  if (const LinearGradient* linear = gradient()) {
    const base::Point start = pointIn(bounds, linear->start);
    const base::Point end = pointIn(bounds, linear->end);
    pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(pattern, linear->stops);
  } else {
    const RadialGradient& g = *radialGradient();
    const base::Point c = pointIn(bounds, g.center);
    // Cairo takes no negative radius, nor one that is not a number.
    auto radius = [](double r) { return std::isfinite(r) ? std::max(0.0, r) : 0.0; };
    // Both circles share one centre. Radii stay in points and do not scale with the bounds; a
    // negative or infinite one becomes 0.
    pattern = cairo_pattern_create_radial(c.x, c.y, radius(g.startRadius), c.x, c.y, radius(g.endRadius));
    addStops(pattern, g.stops);
  }
  // Padding carries the end colours on past the first and last stops.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  // The context holds its own reference to the pattern, so the one from creation is released here.
  cairo_pattern_destroy(pattern);
}

// A linear gradient prints its stops but not its start and end points, so two that differ only in
// direction print alike.
std::ostream& operator<<(std::ostream& out, const Paint& paint) {
  if (const Color* c = paint.color()) return out << *c;
  const std::vector<GradientStop>* stops = nullptr;
  if (const LinearGradient* linear = paint.gradient()) {
    out << "gradient[";
    stops = &linear->stops;
  } else {
    const RadialGradient& g = *paint.radialGradient();
    out << "radial(" << g.center.x << ", " << g.center.y << " r " << g.startRadius << "..." << g.endRadius << ")[";
    stops = &g.stops;
  }
  for (const GradientStop& stop : *stops) out << " " << stop.color << "@" << stop.location;
  return out << " ]";
}

}  // namespace ui
