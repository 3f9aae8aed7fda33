/*
 * Prints a page as its enumerator's name.
 */
#include "SidebarCore/OnboardingPage.hpp"

#include <ostream>

namespace sidebar {

std::ostream& operator<<(std::ostream& out, OnboardingPage page) {
  // Indexed by raw value, so the order must match the enum's: 5 gives tourSidebar. The page must
  // be one of the twelve.
  static constexpr const char* names[] = {"welcome",     "browsers",       "chrome",   "arc",
                                          "safari",      "tourSidebar",    "tourCommandBar",
                                          "tourPins",    "tourLibrary",    "tourPause",
                                          "preferences", "done"};
  return out << names[rawValue(page)];
}

}  // namespace sidebar
