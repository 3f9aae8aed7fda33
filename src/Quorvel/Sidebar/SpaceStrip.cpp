#include "Quorvel/Sidebar/SpaceStrip.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View SpaceStrip::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
