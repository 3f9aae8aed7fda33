/*
 * Builds a square symbol button whose hover flag is kept in the view context, so a pointer
 * crossing changes only the fill behind the symbol.
 */
#include "Quorvel/Sidebar/ToolbarIcon.hpp"

namespace app {

ui::View ToolbarIcon::body(ui::Ctx& ctx) const {
  auto hovered = ctx.state<bool>("hovered", false);
  // An icon that does nothing must not look as if it would.
  const bool lit = hovered.get() && static_cast<bool>(action);
  return ui::Symbol(name)
      .font(ui::Font::system(symbolSize, ui::Font::Weight::medium))
      .foreground(theme.muted)
      .frame(side, side)
      .background(ui::RoundedRectangle(cornerRadius).fill(lit ? theme.hover : ui::Color::clear()))
      .contentShape(ui::Shape::rectangle())
      .onHover([hovered](bool inside) { hovered.set(inside); })
      .onTap([action = action] {
        // Calling an empty std::function throws, so the tap checks its own copy of the action.
        if (action) action();
      })
      .help(label)
      .accessibilityLabel(label)
      .accessibilityTraits(ui::AccessibilityTraits::button);
}

}  // namespace app
