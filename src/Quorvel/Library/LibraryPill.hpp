#pragma once

// The small black "View Library" pill that the sidebar's bottom bar shows
// beside its Library button, followed by the Library's shortcut as key
// caps. The caps come from the one shortcut table, so the pill always names
// the keys that open the Library.

#include <string>
#include <string_view>
#include <vector>

#include "Base/Key.hpp"
#include "UI/Views.hpp"

namespace app {

struct LibraryPill {
  static constexpr std::string_view title = "View Library";
  static constexpr double height = 32;
  static constexpr double spacing = 6;
  static constexpr double capSide = 20;  // a cap is at least this wide, and this high
  static constexpr double capRadius = 5;
  static constexpr ui::Color capFill = ui::Color::gray(0.85);

  // The chord as `base::describe` reads it, one key cap per key:
  // Ctrl+Shift+L gives "Ctrl", "Shift", "L".
  static std::vector<std::string> keyCaps(const base::KeyChord& chord);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
