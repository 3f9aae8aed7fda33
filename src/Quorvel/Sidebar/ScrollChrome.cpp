#include "Quorvel/Sidebar/ScrollChrome.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View ScrollChrome::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
