#pragma once

// The onboarding's row of page dots: one per page of the flow, the current
// one a wide capsule in the warm accent, the others small and faint. A dot
// is a button that asks to go to its page; changes of the current dot
// slide the capsule along with a spring.

#include <functional>
#include <string>

#include "UI/Views.hpp"

namespace app {

struct PageDots {
  int count = 0;
  int index = 0;
  // Runs with the tapped dot's position (from 0).
  std::function<void(int position)> go;

  // What accessibility reads for the dot at `position` (from 0): "Page 2 of 10".
  static std::string label(int position, int count);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
