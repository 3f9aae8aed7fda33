#pragma once

// STAND-IN for the sidebar's LibraryPill view, so that the views around it can be
// composed before it is built: its body draws nothing yet.

#include "UI/Views.hpp"

namespace app {

struct LibraryPill {
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
