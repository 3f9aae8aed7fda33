// STAND-INS for operations not built yet: the onboarding, the command bar
// and the settings window. Each is named for the operation it stands for and does the
// least the rest of the controller needs; the one that is built moves out of
// here.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::showWelcomeIfNeeded(sidebar::SidebarState&) {}

void AppDelegate::showCommandBar(CommandBarTarget) {}

void AppDelegate::showSettings(std::optional<std::string>) {}

}  // namespace app
