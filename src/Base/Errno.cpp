/*
 * Builds the text from glibc's tables; a number they lack gives "E?" and "Unknown error".
 */
#include "Base/Errno.hpp"

#include <cstring>

namespace base {

std::string errnoText(int error) {
  const char* name = strerrorname_np(error);
  std::string text = name ? name : "E?";
  text += " (" + std::to_string(error) + "): ";
  text += strerrordesc_np(error) ? strerrordesc_np(error) : "Unknown error";
  return text;
}

}  // namespace base
