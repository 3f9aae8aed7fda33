/*
 * Prints scroll metrics as text; default ones give "{offset 0, content 0, visible 0}".
 */
#include "Quorvel/Sidebar/ScrollModel.hpp"

namespace app {

std::ostream& operator<<(std::ostream& out, const ScrollMetrics& metrics) {
  return out << "{offset " << metrics.offset << ", content " << metrics.content << ", visible " << metrics.visible
             << "}";
}

}  // namespace app
