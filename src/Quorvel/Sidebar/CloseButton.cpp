/*
 * Draws the symbol over a background filled only while the pointer is inside, with the hover flag
 * kept in the view's state.
 */
#include "Quorvel/Sidebar/CloseButton.hpp"

namespace app {

ui::View CloseButton::body(ui::Ctx& ctx) const {
  auto over = ctx.state<bool>("over", false);
  return ui::Symbol("xmark")
      .font(ui::Font::system(11, ui::Font::Weight::semibold))
      .foreground(theme.muted)
      .frame(side, side)
      .background(ui::RoundedRectangle(6).fill(over.get() ? theme.text.opacity(0.1) : ui::Color::clear()))
      .contentShape(ui::Shape::rectangle())
      .onHover([over](bool inside) { over.set(inside); })
      .onTap([action = action] {
        // Calling an empty `std::function` throws, so without an action the tap does nothing.
        if (action) action();
      })
      .help("Close tab")
      .accessibilityLabel("Close tab")
      .accessibilityTraits(ui::AccessibilityTraits::button);
}

}  // namespace app
