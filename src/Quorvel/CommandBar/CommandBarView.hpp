#pragma once

// The command bar's contents: the search field (its placeholder "Search or
// Enter URL…") over the rows for its text. Keys: ↓ and ↑ move the highlight
// (wrapping), Return runs the highlighted row, Escape closes the bar; the
// pointer over a row highlights it, a click runs it. Typing returns the
// highlight to the first row. Running a row and Escape go to the
// application through the window's CommandBarActions. Every opening (a
// change of the model's count) focuses the field with its whole text
// selected, so typing replaces a prefilled address.
//
// The bar is up to 670 points wide and as high as its rows: 62 for the field
// alone, 62 + 46 × rows + 15 with rows. It reports that height through
// `onHeight` on every opening and whenever the number of rows changes (not
// when only their contents change), a turn after the change.

#include <cstddef>
#include <functional>
#include <string_view>

#include "Quorvel/CommandBar/CommandBarModel.hpp"
#include "Quorvel/CommandBar/CommandRows.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct CommandBarView {
  CommandBarModel* model = nullptr;
  sidebar::SidebarState* state = nullptr;
  CommandRows* rows = nullptr;
  // The height the bar needs: the bar's own window follows it.
  std::function<void(double height)> onHeight;

  static constexpr std::string_view placeholder = "Search or Enter URL\u2026";
  static constexpr double maxWidth = 670;
  static constexpr double fieldHeight = 62;

  // The bar's height with `rows` rows.
  static double height(std::size_t rows);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
