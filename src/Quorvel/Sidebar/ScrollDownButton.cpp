/*
 * Draws the arrow on its disc, takes taps within the circle rather than the whole square frame,
 * and passes them to `action`.
 */
#include "Quorvel/Sidebar/ScrollDownButton.hpp"

#include <string>

namespace app {

ui::View ScrollDownButton::body(ui::Ctx&) const {
  return ui::Symbol("arrow.down")
      .font(ui::Font::system(13, ui::Font::Weight::semibold))
      .foreground(glyph)
      .frame(side, side)
      .background(ui::Circle().fill(ui::Color::white()).shadow(ui::Color::black().opacity(0.18), 4, 0, 1))
      .contentShape(ui::Shape::circle())
      .onTap([action = action] {
        // Calling an empty std::function would throw, so without an `action` a tap does nothing.
        if (action) action();
      })
      .help(std::string(label))
      .accessibilityLabel(std::string(label))
      .accessibilityTraits(ui::AccessibilityTraits::button);
}

}  // namespace app
