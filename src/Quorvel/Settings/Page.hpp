#pragma once

// What every settings page stands in: its content in a column aligned to
// the leading edge, 4 points apart, inset 64 points left and right and 28
// at the top and bottom, as wide as the window.

#include <vector>

#include "UI/Views.hpp"

namespace app {

struct Page {
  std::vector<ui::View> content;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
