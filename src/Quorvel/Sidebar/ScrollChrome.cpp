/*
 * Lays the thumb and the jump button over the list from one reading of the scroll model, then
 * starts a delayed task that writes back only `showBar`.
 */
#include "Quorvel/Sidebar/ScrollChrome.hpp"

#include <limits>
#include <string>

#include "Quorvel/Sidebar/ScrollDownButton.hpp"
#include "Quorvel/Sidebar/ThinScrollbar.hpp"

namespace app {

bool ScrollChrome::more(const ScrollMetrics& metrics) {
  // With content 1000 and visible 600, offset 360 leaves exactly 40 and no button, while 359
  // leaves 41 and shows it; a list shorter than its area goes negative and shows none.
  return metrics.content - metrics.visible - metrics.offset > moreBelow;
}

ui::View ScrollChrome::body(ui::Ctx&) const {
  const ScrollMetrics metrics = model->metrics();
  const bool below = more(metrics);
  // The delayed task captures this pointer, not the view, so the model must outlive the wait.
  ScrollModel* scroll = model;
  ui::View button = ui::View(ScrollDownButton{jump})
                        .padding(ui::Edges::bottom, buttonMargin)
                        .transition(ui::Transition::scaled(0.8).combined(ui::Transition::fade()));
  return ui::ZStack(ui::Alignment::topTrailing(),
                    {
                        ui::View(ThinScrollbar{metrics, theme.text}).opacity(model->showBar() ? 1 : 0),
                        ui::VStack(ui::HorizontalAlignment::center, 0, {ui::Spacer(), ui::If(below, button)})
                            .frame({.maxWidth = std::numeric_limits<double>::infinity()}),
                    })
      .animation(ui::Animation::easeOut(buttonAnimation), below)
      // Every movement bumps the tick, which restarts the delay: the thumb
      // stays while the list keeps moving and fades after the last movement.
      .task(std::to_string(model->tick()), hideDelay, [scroll] {
        ui::withAnimation(ui::Animation::easeOut(fadeDuration), [scroll] { scroll->setShowBar(false); });
      });
}

}  // namespace app
