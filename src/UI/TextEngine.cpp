/*
 * Prints text metrics on one line in readable form, mentioning truncation only when it happened.
 */
#include "UI/TextEngine.hpp"

#include <ostream>

namespace ui {

std::ostream& operator<<(std::ostream& out, const TextMetrics& m) {
  return out << "{" << m.size << ", " << m.lines << " lines" << (m.truncated ? ", truncated" : "")
             << ", baseline " << m.baseline << "}";
}

}  // namespace ui
