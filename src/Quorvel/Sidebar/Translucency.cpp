#include "Quorvel/Sidebar/Translucency.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View Translucency::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
