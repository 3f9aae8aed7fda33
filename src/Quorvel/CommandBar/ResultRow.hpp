#pragma once

// One row of the command bar, 44 points high: its icon (the tab's favicon,
// else a globe; a globe for an address, a magnifying glass for a search),
// its title on one line cut at the tail, and for a tab the Space that holds
// it ("Switch to Tab" when it is the current one, or a favorite) beside an
// arrow in a box. The highlighted row is lit with white text. Titles come
// from pages and from what the user typed: they are drawn as plain text.

#include <string_view>

#include "SidebarCore/CommandResult.hpp"
#include "UI/Views.hpp"

namespace app {

struct ResultRow {
  sidebar::CommandResult result;
  bool selected = false;

  static constexpr double height = 44;
  static constexpr std::string_view switchLabel = "Switch to Tab";

  ui::View body(ui::Ctx& ctx) const;

 private:
  ui::View icon(ui::Ctx& ctx) const;
};

}  // namespace app
