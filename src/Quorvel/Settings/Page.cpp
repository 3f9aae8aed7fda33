/*
 * Stacks the given views in one column; padding comes before the stretching frame, so the inset
 * stays within the full width.
 */
#include "Quorvel/Settings/Page.hpp"

namespace app {

ui::View Page::body(ui::Ctx&) const {
  return ui::VStack(ui::HorizontalAlignment::leading, 4, content)
      .padding({.top = 28, .leading = 64, .bottom = 28, .trailing = 64})
      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()});
}

}  // namespace app
