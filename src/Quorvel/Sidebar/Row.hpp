#pragma once

// One 40-point row of the sidebar: a glyph, a title and, for a hovered tab,
// the close button, on a rounded highlight that stands 8 points clear of the
// list's edges. The highlight is the card of the selected tab (with a faint
// shadow in a light theme) or the hover colour; folder rows (not closable)
// are never shown selected. While the state's `renaming` names the row, a
// rename field stands in place of the title. A click anywhere on the row
// runs `action`; a click on the close button only closes the tab.

#include <functional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct Row {
  std::string id;  // the node's, also the row's identity
  std::string title;
  int depth = 0;
  bool bold = false;      // semibold title (folders)
  bool closable = false;  // a tab: shows the selection and the close button
  sidebar::SidebarState* state = nullptr;
  Theme theme;
  std::function<void()> action;
  ui::View leading;  // the glyph before the title, in an 18-point square

  static constexpr double height = 40;
  static constexpr double margin = 8;       // between the highlight and the list's edges
  static constexpr double indent = 16;      // per level of depth
  static constexpr double leadingInset = 9;
  static constexpr double trailingInset = 7;
  static constexpr double cornerRadius = 10;

  // The highlight behind a row or a split row.
  static ui::View highlight(bool selected, bool hovered, const Theme& theme);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
