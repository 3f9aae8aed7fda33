/*
 * Fills a column of the sidebar's fixed width with an even gradient between the theme's two
 * background colours; without a state, the theme is looked up for a null Space.
 */
#include "Quorvel/Sidebar/SidebarViewStandIn.hpp"

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Views.hpp"

namespace app {

ui::View SidebarViewStandIn::body(ui::Ctx&) const {
  Theme theme = Theme::of(state ? state->space() : nullptr);
  return ui::View(ui::LinearGradient::evenly({theme.top, theme.bottom}))
      .frame(ui::Frame{.width = sidebar::SidebarWindows::sidebarWidth});
}

}  // namespace app
