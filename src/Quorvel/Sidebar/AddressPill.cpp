#include "Quorvel/Sidebar/AddressPill.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View AddressPill::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
