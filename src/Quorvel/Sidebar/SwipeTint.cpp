/*
 * Turns the swipe offset into a gradient in the neighbour's theme colours, or an empty view when
 * there is no neighbour to show.
 */
#include "Quorvel/Sidebar/SwipeTint.hpp"

#include <algorithm>
#include <cmath>

#include "Base/Check.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

double SwipeTint::opacityFor(double offset, bool dark) {
  const double strength = dark ? darkStrength : lightStrength;
  // Distance counts alike in both directions and is capped at one sidebar width; half a width over
  // a dark theme gives 0.8 * 0.5 = 0.4.
  return strength * std::min(std::abs(offset) / sidebar::SidebarWindows::sidebarWidth, 1.0);
}

ui::View SwipeTint::body(ui::Ctx&) const {
  QV_CHECK(state != nullptr);
  const double off = state->swipeOffset();
  if (off == 0) return ui::View();
  const std::optional<int> neighbour = state->swipeNeighbour(off);
  const sidebar::Space* space = neighbour ? state->spaceAt(*neighbour) : nullptr;
  if (!space) return ui::View();
  const Theme theme = Theme::of(space);
  return ui::View(ui::LinearGradient::evenly({theme.top, theme.bottom})).opacity(opacityFor(off, theme.dark));
}

}  // namespace app
