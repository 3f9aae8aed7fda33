#include "Quorvel/Library/LibraryPill.hpp"

namespace app {

// STAND-IN: nothing is drawn until the view is built.
ui::View LibraryPill::body(ui::Ctx&) const { return ui::View(); }

}  // namespace app
