#include "Quorvel/TabMenu.hpp"

namespace app {

// STAND-IN until the tab menu and its items are built: an empty menu,
// which opens nothing.
ui::Menu TabMenu::menu() const { return {}; }

}  // namespace app
