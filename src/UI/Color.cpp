/*
 * Prints components as stored, so opaque white gives rgba(1, 1, 1, 1).
 */
#include "UI/Color.hpp"

#include <ostream>

namespace ui {

std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

}  // namespace ui
