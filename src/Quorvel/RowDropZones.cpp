#include "Quorvel/RowDropZones.hpp"

namespace app {

// STAND-IN until rows take drops: the row as it is.
ui::View RowDropZones::body(ui::Ctx&) const { return content; }

}  // namespace app
