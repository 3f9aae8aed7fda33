/*
 * Prints geometry as text, the Rect form built from the other two: {(1, 2) 3x4} is origin (1, 2),
 * size 3x4.
 */
#include "Base/Geometry.hpp"

#include <ostream>

namespace base {

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << "x" << s.height;
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.origin << " " << r.size << "}";
}

}  // namespace base
