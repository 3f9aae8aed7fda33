/*
 * Gives text and dividers white in the dark scheme and black otherwise; a set foreground wins for
 * text.
 */
#include "UI/Environment.hpp"

namespace ui {

Paint Environment::foregroundOrPrimary() const {
  if (foreground) return *foreground;
  return colorScheme == ColorScheme::dark ? Color::gray(1, 0.85) : Color::gray(0, 0.85);
}

Color Environment::separator() const {
  return colorScheme == ColorScheme::dark ? Color::gray(1, 0.1) : Color::gray(0, 0.1);
}

}  // namespace ui
