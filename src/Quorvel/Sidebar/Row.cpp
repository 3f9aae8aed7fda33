/*
 * Draws the common shape of a tab or folder row: an icon, a title and, at times, a close button.
 * Whether the row is selected or being renamed is read from the shared SidebarState, while hover
 * is the row's own state. Closing and renaming go straight to the state; a click runs the action
 * the maker of the row supplied.
 */
#include "Quorvel/Sidebar/Row.hpp"

#include "Quorvel/Sidebar/CloseButton.hpp"
#include "Quorvel/Sidebar/RenameField.hpp"

namespace app {

using ui::Font;
using ui::View;

// Selection is tested first, so a selected row looks the same under the pointer. In a dark theme
// the shadow's opacity is 0, leaving just the fill.
View Row::highlight(bool selected, bool hovered, const Theme& theme) {
  if (selected) {
    return ui::RoundedRectangle(cornerRadius)
        .fill(theme.card)
        .shadow(ui::Color::black().opacity(theme.dark ? 0 : 0.08), 2, 0, 1);
  }
  if (hovered) return ui::RoundedRectangle(cornerRadius).fill(theme.hover);
  return View();
}

View Row::body(ui::Ctx& ctx) const {
  auto hovered = ctx.state<bool>("hovered", false);
  sidebar::SidebarState* s = state;
  // A row that is not closable, such as a folder's, is never drawn as selected.
  const bool selected = closable && s->selectedTab() == id;
  const Font font = Font::system(14, bold ? Font::Weight::semibold : Font::Weight::regular);

  View label;
  if (s->renaming() == id) {
    label = RenameField{title,
                        [s, id = id](const std::string& text) {
                          // The new text is handed over before renaming ends, as clearing the mark
                          // is what puts the title back in place of the field.
                          s->rename(id, text);
                          s->setRenaming(std::nullopt);
                        },
                        [s] { s->setRenaming(std::nullopt); }};
  } else {
    label = ui::Text(title).lineLimit(1);
  }

  // The outer margin is added after the background, so the highlight stops short of the row's
  // edges, while the indent lies inside it and shifts only the content.
  return ui::HStack(ui::VerticalAlignment::center, 8,
                    {
                        leading.frame(18, 18),
                        label.font(font),
                        ui::Spacer(0),
                        closable && hovered.get() ? View(CloseButton{theme, [s, id = id] { s->close(id); }}) : View(),
                    })
      .padding(ui::EdgeInsets{.leading = depth * indent + leadingInset, .trailing = trailingInset})
      .frame({.height = height})
      .background(highlight(selected, hovered.get(), theme))
      .contentShape(ui::Shape::rectangle())
      .onHover([hovered](bool inside) { hovered.set(inside); })
      .onTap([action = action] {
        if (action) action();
      })
      .padding(ui::Edges::horizontal, margin)
      .id(id);
}

}  // namespace app
