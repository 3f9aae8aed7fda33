#include "Quorvel/Sidebar/ToolbarIcon.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View ToolbarIcon::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
