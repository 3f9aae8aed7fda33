/*
 * Builds the New menu as a column of four fixed rows and a divider. One hover state, holding the
 * title of the lit row, is created in the body and handed to each row, so entering one row puts
 * out the light of another without the rows knowing of each other. A click runs the callback its
 * row was given and leaves the hover state alone.
 */
#include "Quorvel/Sidebar/PlusMenu.hpp"

#include <optional>
#include <string>

#include "Base/Key.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"

namespace app {

namespace {

using ui::Color;
using ui::Font;
using ui::View;

// Fills the lit row and also draws the divider.
constexpr Color kLit = sidebarlook::plusLit;
constexpr Color kHint = sidebarlook::plusHint;
constexpr Color kRowText = sidebarlook::plusText;

// The title doubles as the row's identity in the shared hover state, so two rows with the same
// title would light up together. The row is as wide as the menu less the inset on both sides: 250
// - 2 * 14 = 222. An empty hint still takes its place in the layout but shows nothing.
View row(const char* icon, const std::string& title, const std::string& hint, const std::function<void()>& action,
         const ui::State<std::optional<std::string>>& hovered) {
  return ui::HStack(0,
                    {
                        ui::Symbol(icon).font(Font::system(17)).frame({.width = 30}).padding(ui::Edges::leading, 12),
                        ui::Text(title).font(Font::system(14, Font::Weight::semibold)).lineLimit(1),
                        ui::Spacer(),
                        // A chord's names ("Super+Shift+=") are longer than glyphs: the menu is
                        // wide enough for the title and the hint whole on one line.
                        ui::Text(hint)
                            .font(Font::system(13))
                            .foreground(kHint)
                            .lineLimit(1)
                            .padding(ui::Edges::trailing, 12)
                            .layoutPriority(1),
                    })
      .foreground(kRowText)
      .frame(PlusMenu::width - 2 * PlusMenu::inset, 40)
      .background(ui::RoundedRectangle(8).fill(hovered.get() == title ? kLit : Color::clear()))
      .contentShape(ui::Shape::rectangle())
      // Leaving a row changes nothing: the last row entered stays lit.
      .onHover([hovered, title](bool inside) {
        if (inside) hovered.set(title);
      })
      .onTap([action] {
        // A callback that was not set makes the click do nothing.
        if (action) action();
      })
      .accessibilityLabel(title);
}

}  // namespace

View PlusMenu::body(ui::Ctx& ctx) const {
  // The starting value must match the title of the last row below letter for letter, or no row is
  // lit when the menu opens.
  auto hovered = ctx.state<std::optional<std::string>>("hovered", std::string("New Tab"));
  return ui::VStack(0,
                    {
                        row("rectangle.stack.badge.plus", "New Space", "", newSpace, hovered),
                        row("folder", "New Folder", "", newFolder, hovered),
                        ui::Rectangle().fill(kLit).frame({.height = 1}).padding(ui::EdgeInsets{8, 12, 8, 12}),
                        row("rectangle.split.2x1", "New Split", base::describe(shortcuts::newSplit), newSplit, hovered),
                        row("plus.square", "New Tab", base::describe(shortcuts::newTab), newTab, hovered),
                    })
      .padding(inset)
      .frame({.width = width})
      .colorScheme(ui::ColorScheme::dark);
}

}  // namespace app
