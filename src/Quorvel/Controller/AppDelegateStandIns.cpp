// STAND-INS for operations not built yet: the front, focus and swipe
// observers, pausing, the onboarding, the sidebar's global shortcuts and the
// command bar. Each is named for the operation it stands for and does the
// least the rest of the controller needs; the one that is built moves out of
// here.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::showWelcomeIfNeeded(sidebar::SidebarState&) {}

void AppDelegate::showCommandBar(CommandBarTarget) {}

}  // namespace app
