/*
 * Turns a shape into a cairo path and tests points against the same kinds of outline. Both addPath
 * and contains choose by kind; rounded rectangles and capsules share a helper in each, roundedPath
 * for drawing and insideRounded for testing. The test is plain arithmetic and needs no cairo
 * context. Paths are only added: filling, stroking and clearing are left to the caller.
 */
#include "UI/Shape.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace ui {

using base::Point;
using base::Rect;

namespace {

constexpr double kContinuousExtent = Shape::continuousExtent;

struct Vec {
  double x, y;
};

// One continuous corner at `c`, reached along `in` and left along `out`
// (unit vectors). Coordinates below are (before the corner along `in`, after
// it along `out`), in radii; the curve is symmetric about the diagonal.
void continuousCorner(cairo_t* cr, Point c, Vec in, Vec out, double r) {
  // Maps corner coordinates to the page, so one set of numbers serves all four corners. For a top
  // right corner at (100, 0) with r = 10, at(-1.5, 0) is (85, 0) and at(0, 1.5) is (100, 15).
  auto at = [&](double a, double b) {
    return Point{c.x + (a * in.x + b * out.x) * r, c.y + (a * in.y + b * out.y) * r};
  };
  auto curve = [&](Point p1, Point p2, Point p3) { cairo_curve_to(cr, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y); };
  auto line = [&](Point p) { cairo_line_to(cr, p.x, p.y); };
  Point start = at(-kContinuousExtent, 0);
  // Also draws the straight edge from where the previous corner ended.
  line(start);
  curve(at(-1.08849323, 0), at(-0.86840689, 0), at(-0.66993427, 0.06549600));
  line(at(-0.63149399, 0.07491100));
  curve(at(-0.37282392, 0.16905899), at(-0.16906013, 0.37282401), at(-0.07491100, 0.63149399));
  line(at(-0.06549600, 0.66993427));
  curve(at(0, 0.86840701), at(0, 1.08849299), at(0, kContinuousExtent));
}

void roundedPath(cairo_t* cr, const Rect& b, double radius, CornerStyle style) {
  const double shorter = std::min(b.width(), b.height());
  if (radius <= 0 || shorter <= 0) {
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    return;
  }
  if (style == CornerStyle::circular) {
    // Two corners share each side, so the radius is at most half the shorter one: 30 in a 100 × 40
    // rectangle becomes 20.
    const double r = std::min(radius, shorter / 2);
    constexpr double pi = std::numbers::pi;
    // Without a new sub-path, cairo would join an earlier current point to the first arc. Between
    // the arcs that joining is wanted: it draws the straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.maxX() - r, b.minY() + r, r, -pi / 2, 0);
    cairo_arc(cr, b.maxX() - r, b.maxY() - r, r, 0, pi / 2);
    cairo_arc(cr, b.minX() + r, b.maxY() - r, r, pi / 2, pi);
    cairo_arc(cr, b.minX() + r, b.minY() + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
    return;
  }
  // A continuous corner takes up more of the side than its radius, so the limit is lower: in 100 ×
  // 40 it is 20 / 1.52866, about 13.08.
  const double r = std::min(radius, shorter / 2 / kContinuousExtent);
  cairo_new_sub_path(cr);
  // Starts where the last corner, the top left, will end; the corners then follow clockwise.
  cairo_move_to(cr, b.minX() + kContinuousExtent * r, b.minY());
  continuousCorner(cr, {b.maxX(), b.minY()}, {1, 0}, {0, 1}, r);
  continuousCorner(cr, {b.maxX(), b.maxY()}, {0, 1}, {-1, 0}, r);
  continuousCorner(cr, {b.minX(), b.maxY()}, {-1, 0}, {0, -1}, r);
  continuousCorner(cr, {b.minX(), b.minY()}, {0, -1}, {1, 0}, r);
  cairo_close_path(cr);
}

bool insideRounded(const Rect& b, Point p, double r) {
  if (!b.contains(p)) return false;
  // Reduced first, so that the lower bounds of the clamps below do not pass the upper ones.
  r = std::min(r, std::min(b.width(), b.height()) / 2);
  // The nearest point of the rectangle inset by r: the corner's centre near a corner, p itself in
  // the middle. In 100 × 40 with r = 10, (2, 2) is measured from (10, 10): 64 + 64 = 128 is over
  // 100, so outside; (4, 4) gives 72, inside.
  const double cx = std::clamp(p.x, b.minX() + r, b.maxX() - r);
  const double cy = std::clamp(p.y, b.minY() + r, b.maxY() - r);
  const double dx = p.x - cx, dy = p.y - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

void Shape::addPath(cairo_t* cr, const Rect& b) const {
  switch (kind) {
    case Kind::rectangle:
      cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
      return;
    case Kind::roundedRectangle:
      roundedPath(cr, b, cornerRadius, style);
      return;
    case Kind::capsule:
      roundedPath(cr, b, std::min(b.width(), b.height()) / 2, CornerStyle::circular);
      return;
    case Kind::circle: {
      const double r = std::min(b.width(), b.height()) / 2;
      if (r <= 0) return;
      cairo_new_sub_path(cr);
      cairo_arc(cr, b.midX(), b.midY(), r, 0, 2 * std::numbers::pi);
      cairo_close_path(cr);
      return;
    }
    case Kind::ellipse: {
      // Scaling by zero would put the cairo context into an error state.
      if (b.isEmpty()) return;
      cairo_save(cr);
      cairo_translate(cr, b.midX(), b.midY());
      cairo_scale(cr, b.width() / 2, b.height() / 2);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
      cairo_close_path(cr);
      // Restored before the caller strokes: the path keeps its ellipse, while the pen is not
      // stretched with it.
      cairo_restore(cr);
      return;
    }
  }
}

bool Shape::contains(const Rect& b, Point p) const {
  switch (kind) {
    case Kind::rectangle: return b.contains(p);
    case Kind::roundedRectangle: return insideRounded(b, p, cornerRadius);
    case Kind::capsule: return insideRounded(b, p, std::min(b.width(), b.height()) / 2);
    case Kind::circle: {
      const double r = std::min(b.width(), b.height()) / 2;
      const double dx = p.x - b.midX(), dy = p.y - b.midY();
      return dx * dx + dy * dy <= r * r;
    }
    case Kind::ellipse: {
      if (b.isEmpty()) return false;
      // Scales the ellipse to a unit circle. In 100 × 40 at the origin, (90, 35) gives 0.8 and
      // 0.75, so 0.64 + 0.5625 is over 1: outside.
      const double dx = (p.x - b.midX()) / (b.width() / 2), dy = (p.y - b.midY()) / (b.height() / 2);
      return dx * dx + dy * dy <= 1;
    }
  }
  return false;
}

std::ostream& operator<<(std::ostream& out, const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::rectangle: return out << "rectangle";
    case Shape::Kind::roundedRectangle:
      return out << "roundedRectangle(" << shape.cornerRadius
                 << (shape.style == CornerStyle::continuous ? ", continuous)" : ")");
    case Shape::Kind::circle: return out << "circle";
    case Shape::Kind::capsule: return out << "capsule";
    case Shape::Kind::ellipse: return out << "ellipse";
  }
  return out;
}

}  // namespace ui
