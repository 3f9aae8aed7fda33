/*
 * Fills a plain rectangle with the base colour `dark` selects.
 */
#include "Quorvel/Sidebar/Translucency.hpp"

namespace app {

ui::View Translucency::body(ui::Ctx&) const {
  return ui::Rectangle().fill(dark ? darkBackground : lightBackground);
}

}  // namespace app
