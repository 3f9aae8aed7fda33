// Saving as the controller does it: the arrangement and the active state.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::saveNow() {
  if (sidebar::SidebarState* state = activeState()) save(*state);
}

}  // namespace app
