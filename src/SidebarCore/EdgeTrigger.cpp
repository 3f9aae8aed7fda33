/*
 * Turns polled pointer positions into a shown or hidden state: mouseX() reduces a point to one x,
 * and update() runs that x through a rest timer and an exit line.
 */
#include "SidebarCore/EdgeTrigger.hpp"

namespace sidebar {

double EdgeTrigger::mouseX(base::Point mouse, double edgeX, const base::Rect& page,
                           const std::optional<base::Rect>& screen) {
  if (!screen) return farAway;
  // Written as what must hold, so that a NaN anywhere counts as far away.
  bool onScreen = screen->minX() <= mouse.x && mouse.x < screen->maxX() &&
                  screen->minY() <= mouse.y && mouse.y <= screen->maxY();
  bool besidePage = page.minY() <= mouse.y && mouse.y <= page.maxY();
  bool nearEdge = mouse.x >= edgeX - 8;
  if (!(onScreen && besidePage && nearEdge)) return farAway;
  // With edgeX 100, an x from 92 to 106 gives 100, which update() takes as a touch; 107 stays 107
  // and ends a rest.
  return mouse.x <= edgeX + band ? edgeX : mouse.x;
}

bool EdgeTrigger::update(double mouseX, double edgeX, double now) {
  if (revealed_) {
    if (mouseX > edgeX + width + exitDistance) {
      reset();
      return false;
    }
    return true;
  }
  if (mouseX <= edgeX + 1) {
    if (!touchedAt_) touchedAt_ = now;
    if (now - *touchedAt_ >= dwell) revealed_ = true;
    return revealed_;
  }
  touchedAt_.reset();
  return false;
}

}  // namespace sidebar
