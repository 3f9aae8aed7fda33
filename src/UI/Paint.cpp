#include "UI/Paint.hpp"

#include <cairo.h>

#include <ostream>

namespace ui {

LinearGradient LinearGradient::evenly(std::initializer_list<Color> colors, UnitPoint start, UnitPoint end) {
  LinearGradient gradient{{}, start, end};
  const std::size_t count = colors.size();
  std::size_t i = 0;
  for (const Color& color : colors) {
    double location = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0;
    gradient.stops.push_back({color, location});
    ++i;
  }
  return gradient;
}

Paint Paint::opacity(double factor) const {
  if (const Color* c = color()) return c->opacity(factor);
  LinearGradient g = *gradient();
  for (GradientStop& stop : g.stops) stop.color = stop.color.opacity(factor);
  return g;
}

bool Paint::isClear() const {
  if (const Color* c = color()) return c->alpha <= 0;
  for (const GradientStop& stop : gradient()->stops) {
    if (stop.color.alpha > 0) return false;
  }
  return true;
}

void Paint::setSource(cairo_t* cr, const base::Rect& bounds) const {
  if (const Color* c = color()) {
    cairo_set_source_rgba(cr, c->red, c->green, c->blue, c->alpha);
    return;
  }
  const LinearGradient& g = *gradient();
  cairo_pattern_t* pattern = cairo_pattern_create_linear(
      bounds.x() + g.start.x * bounds.width(), bounds.y() + g.start.y * bounds.height(),
      bounds.x() + g.end.x * bounds.width(), bounds.y() + g.end.y * bounds.height());
  for (const GradientStop& stop : g.stops) {
    cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green,
                                      stop.color.blue, stop.color.alpha);
  }
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

std::ostream& operator<<(std::ostream& out, const Paint& paint) {
  if (const Color* c = paint.color()) return out << *c;
  out << "gradient[";
  for (const GradientStop& stop : paint.gradient()->stops) out << " " << stop.color << "@" << stop.location;
  return out << " ]";
}

}  // namespace ui
