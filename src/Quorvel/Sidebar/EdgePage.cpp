#include "Quorvel/Sidebar/EdgePage.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View EdgePage::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
