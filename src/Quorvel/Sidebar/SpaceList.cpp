#include "Quorvel/Sidebar/SpaceList.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View SpaceList::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
