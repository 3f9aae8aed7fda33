/*
 * Sets the ring and the bar side by side; the bar has no width of its own, so it takes what the
 * ring leaves.
 */
#include "Quorvel/Sidebar/InsertLine.hpp"

namespace app {

ui::View InsertLine::body(ui::Ctx&) const {
  // Centring puts 2.5 points above and below the 2-point bar.
  return ui::HStack(ui::VerticalAlignment::center, 0,
                    {
                        ui::Circle().strokeBorder(ui::Color::white(), {.lineWidth = ringLine}).frame(ring, ring),
                        ui::Rectangle().fill(ui::Color::white()).frame({.height = barHeight}),
                    })
      .frame({.height = height})
      .padding(ui::Edges::horizontal, inset);
}

}  // namespace app
