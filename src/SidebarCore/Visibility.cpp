/*
 * Maps each visibility mode to a fixed string and back; matching is exact, so "Always" gives
 * nothing.
 */
#include "SidebarCore/Visibility.hpp"

namespace sidebar {

std::string_view rawValue(VisibilityMode mode) {
  switch (mode) {
    case VisibilityMode::withBrowser: return "withBrowser";
    case VisibilityMode::always: return "always";
  }
  // Reached only by a value outside the enumerators.
  return "withBrowser";
}

std::optional<VisibilityMode> visibilityMode(std::string_view rawValue) {
  if (rawValue == "withBrowser") return VisibilityMode::withBrowser;
  if (rawValue == "always") return VisibilityMode::always;
  return std::nullopt;
}

}  // namespace sidebar
