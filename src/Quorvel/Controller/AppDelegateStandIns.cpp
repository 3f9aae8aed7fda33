// STAND-INS for operations not built yet: the front, focus and swipe
// observers, pausing and the sidebar's global shortcuts.
// Each is named for the operation it stands for and does the least the rest
// of the controller needs; the one that is built moves out of here.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

// Of the observers, only the screens' one, which the refit after a screen
// change needs, and the swipes'.
void AppDelegate::observeFront() {
  base::WeakPtr<AppDelegate> alive = weak();
  screensObserver_ = windowSystem_.screensChanged.connect([this, alive] {
    if (alive) screensDidChange();
  });
  watchSwipes();
}

void AppDelegate::togglePause() {}

std::vector<HotKeys::Key> AppDelegate::shortcuts(const std::shared_ptr<sidebar::SidebarState>&) { return {}; }

}  // namespace app
