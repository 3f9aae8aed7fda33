#include "Quorvel/Sidebar/PlusMenu.hpp"

#include <optional>
#include <string>

namespace app {

namespace {

using ui::Color;
using ui::Font;
using ui::View;

constexpr Color kLit = Color::rgb255(43, 51, 75);
constexpr Color kHint = Color::rgb255(136, 139, 146);
constexpr Color kRowText = Color::rgb255(255, 254, 255);

View row(const char* icon, const std::string& title, const char* hint, const std::function<void()>& action,
         const ui::State<std::optional<std::string>>& hovered) {
  return ui::HStack(0,
                    {
                        ui::Symbol(icon).font(Font::system(17)).frame({.width = 30}).padding(ui::Edges::leading, 12),
                        ui::Text(title).font(Font::system(14, Font::Weight::semibold)),
                        ui::Spacer(),
                        ui::Text(hint).font(Font::system(13)).foreground(kHint).padding(ui::Edges::trailing, 12),
                    })
      .foreground(kRowText)
      .frame(194, 40)
      .background(ui::RoundedRectangle(8).fill(hovered.get() == title ? kLit : Color::clear()))
      .contentShape(ui::Shape::rectangle())
      // Leaving a row changes nothing: the last row entered stays lit.
      .onHover([hovered, title](bool inside) {
        if (inside) hovered.set(title);
      })
      .onTap([action] {
        if (action) action();
      })
      .accessibilityLabel(title);
}

}  // namespace

View PlusMenu::body(ui::Ctx& ctx) const {
  auto hovered = ctx.state<std::optional<std::string>>("hovered", std::string("New Tab"));
  return ui::VStack(0,
                    {
                        row("rectangle.stack.badge.plus", "New Space", "", newSpace, hovered),
                        row("folder", "New Folder", "", newFolder, hovered),
                        ui::Rectangle().fill(kLit).frame({.height = 1}).padding(ui::EdgeInsets{8, 12, 8, 12}),
                        row("rectangle.split.2x1", "New Split", "\u2303\u21E7=", newSplit, hovered),
                        row("plus.square", "New Tab", "\u2318T", newTab, hovered),
                    })
      .padding(14)
      .frame({.width = width})
      .colorScheme(ui::ColorScheme::dark);
}

}  // namespace app
