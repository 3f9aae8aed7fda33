// STAND-INS for the operations of the controller's second part (browser
// events, a window's hooks) and of the issues after it (observers, pause,
// onboarding, hot keys, the command bar). Each is named for the
// operation it stands for; the issue that builds one moves it out of here.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

// Of the observers, only the screens' one: the refit after a screen change
// is the first part's.
void AppDelegate::observeFront() {
  std::weak_ptr<bool> alive = token();
  screensObserver_ = windowSystem_.screensChanged.connect([this, alive] {
    if (!alive.expired()) screensDidChange();
  });
}

void AppDelegate::togglePause() {}

void AppDelegate::showWelcomeIfNeeded(sidebar::SidebarState&) {}

std::vector<HotKeys::Key> AppDelegate::shortcuts(const std::shared_ptr<sidebar::SidebarState>&) { return {}; }

void AppDelegate::showCommandBar(CommandBarTarget) {}

}  // namespace app
