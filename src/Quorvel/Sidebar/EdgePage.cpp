/*
 * Stacks a symbol over a title, both picked by `newSpace`, and dims them together.
 */
#include "Quorvel/Sidebar/EdgePage.hpp"

#include "SidebarCore/SidebarWindows.hpp"

namespace app {

using ui::Font;

ui::View EdgePage::body(ui::Ctx&) const {
  const Font::Weight medium = Font::Weight::medium;
  // The unbounded frame centres the stack in the space offered; the outer one then holds the page
  // to the sidebar's width.
  return ui::VStack(ui::HorizontalAlignment::center, spacing,
                    {
                        ui::Symbol(newSpace ? "plus" : "archivebox").font(Font::system(symbolSize, medium)),
                        ui::Text(newSpace ? "New Space" : "Library").font(Font::system(titleSize, medium)),
                    })
      .opacity(opacity)
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .frame({.width = sidebar::SidebarWindows::sidebarWidth});
}

}  // namespace app
