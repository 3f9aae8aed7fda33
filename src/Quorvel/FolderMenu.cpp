#include "Quorvel/FolderMenu.hpp"

namespace app {

// STAND-IN until the folder menu and its items are built: an empty menu,
// which opens nothing.
ui::Menu FolderMenu::menu() const { return {}; }

}  // namespace app
