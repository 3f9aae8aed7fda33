#pragma once

// A theme picker for an existing Space that applies every change at once, so
// the Space follows the picker while it is open. It starts with no swatch
// and the automatic mode, whatever the Space has: picking a mode alone
// writes nothing; the first swatch writes the theme, and every later change
// of swatch or mode writes it again.

#include <optional>

#include "Quorvel/Common/Swatch.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SpaceThemeEditor {
  sidebar::SidebarState* state = nullptr;
  int index = 0;

  // Writes the swatch's colour and the dark flag of swatch and mode to the
  // Space; nothing without a swatch.
  static void apply(sidebar::SidebarState& state, int index, std::optional<Swatch::Value> swatch, int mode);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
