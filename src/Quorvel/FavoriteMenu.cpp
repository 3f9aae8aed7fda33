#include "Quorvel/FavoriteMenu.hpp"

namespace app {

// STAND-IN until the favorite menu and its items are built: an empty menu,
// which opens nothing.
ui::Menu FavoriteMenu::menu() const { return {}; }

}  // namespace app
