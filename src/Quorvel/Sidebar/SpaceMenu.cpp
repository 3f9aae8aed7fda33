#include "Quorvel/Sidebar/SpaceMenu.hpp"

namespace app {

// STAND-IN: no items until the menu is built.
ui::Menu SpaceMenu::menu() const { return ui::Menu{}; }

}  // namespace app
