#pragma once

// One node's favicon, from the favicon cache of the environment: the image
// scaled to `size` × `size` with rounded corners, or, without one, a faint
// rounded square 4 points smaller, centred in the same room.

#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "UI/Views.hpp"

namespace app {

struct Favicon {
  std::string id;
  double size = 18;
  Theme theme;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
