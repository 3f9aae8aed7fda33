/*
 * Builds the row from its symbol, a leading text column and the caller's control, with a spacer
 * between the texts and the control.
 */
#include "Quorvel/Settings/SettingRow.hpp"

#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

using ui::Font;
using ui::View;

View SettingRow::body(ui::Ctx&) const {
  std::vector<View> lines{ui::Text(label).font(Font::system(13)).foreground(settings::primaryText)};
  // Presence decides, not content: a note that is set but empty still adds a second line to the
  // column.
  if (note) {
    lines.push_back(ui::Text(*note).font(Font::system(11)).foreground(settings::secondaryText).accessibilityLabel("note"));
  }
  return ui::HStack(ui::VerticalAlignment::center, 10,
                    {
                        ui::Symbol(icon).font(Font::system(12)).foreground(settings::secondaryText).frame({.width = 16}),
                        ui::VStack(ui::HorizontalAlignment::leading, 2, std::move(lines)),
                        ui::Spacer(20),
                        control,
                    })
      .padding(ui::Edges::vertical, 8)
      .accessibilityLabel("row: " + label);
}

}  // namespace app
