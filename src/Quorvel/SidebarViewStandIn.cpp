#include "Quorvel/SidebarViewStandIn.hpp"

#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Views.hpp"

namespace app {

namespace {

// The window background of a Space: the fixed light colours for a Space
// without colour, else 55 % of its colour over a pale blue (the theme's
// rule for the gradient's two ends).
ui::LinearGradient background(const sidebar::Space* space) {
  if (!space || !space->color) {
    return ui::LinearGradient::evenly({ui::Color::rgb255(237, 237, 252), ui::Color::rgb255(246, 241, 249)});
  }
  const sidebar::RGB& c = *space->color;
  ui::Color top = ui::Color::rgb(0.55 * c.r + 0.38925, 0.55 * c.g + 0.39375, 0.55 * c.b + 0.45);
  ui::Color bottom = top;
  bottom.alpha = 0.94;
  return ui::LinearGradient::evenly({top, bottom});
}

}  // namespace

ui::View SidebarViewStandIn::body(ui::Ctx&) const {
  const sidebar::Space* space = state ? state->space() : nullptr;
  return ui::View(background(space)).frame(ui::Frame{.width = sidebar::SidebarWindows::sidebarWidth});
}

}  // namespace app
