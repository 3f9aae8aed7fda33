// STAND-INS for the operations of the controller's second part (stacking,
// visibility, sending commands, browser events, a window's hooks) and of the
// issues after it (observers, pause, onboarding). Each is named for the
// operation it stands for; the issue that builds one moves it out of here.

#include "Quorvel/AppDelegate.hpp"

namespace app {

void AppDelegate::restack(const WindowList&, bool, std::optional<double>) {}

void AppDelegate::refresh() {}

// Until visibility is built, a panel that is to slide in is simply shown.
void AppDelegate::slideIn(SidebarWindow& window) { window.panel().orderFront(); }

// Of the observers, only the screens' one: the refit after a screen change
// is the first part's.
void AppDelegate::observeFront() {
  std::weak_ptr<bool> alive = token();
  screensObserver_ = windowSystem_.screensChanged.connect([this, alive] {
    if (!alive.expired()) screensDidChange();
  });
}

bool AppDelegate::send(const sidebar::BridgeCommand&) { return false; }

void AppDelegate::togglePause() {}

void AppDelegate::profileLeft(const std::optional<std::string>&) {}

void AppDelegate::showWelcomeIfNeeded(sidebar::SidebarState&) {}

void AppDelegate::rescanFolders(sidebar::SidebarState&) {}

void AppDelegate::linkChrome(const std::string&, const std::string&) {}

void AppDelegate::launchBrowser(const sidebar::BridgeCommand&, const std::optional<std::string>&,
                                const std::optional<std::string>&) {}

void AppDelegate::flushPending(const std::optional<std::string>&) {}

sidebar::BridgeCommand AppDelegate::pauseCommand(sidebar::SidebarState&) { return sidebar::BridgeCommand{}; }

}  // namespace app
