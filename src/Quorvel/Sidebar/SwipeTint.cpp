#include "Quorvel/Sidebar/SwipeTint.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View SwipeTint::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
