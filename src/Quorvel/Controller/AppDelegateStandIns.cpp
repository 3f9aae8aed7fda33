// STAND-IN for the one operation not built yet: the onboarding's welcome at
// launch. It is named for the operation it stands for and does the least the
// rest of the controller needs.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::showWelcomeIfNeeded(sidebar::SidebarState&) {}

}  // namespace app
