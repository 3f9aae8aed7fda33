#include "Quorvel/Sidebar/TodayDivider.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View TodayDivider::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
