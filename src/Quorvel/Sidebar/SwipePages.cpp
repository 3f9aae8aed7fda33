#include "Quorvel/Sidebar/SwipePages.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View SwipePages::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
