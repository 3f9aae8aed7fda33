/*
 * Draws one favorite as an icon on a rounded tile whose look follows the state's selected tab and
 * a local hover flag; taps and drags go back to the state by id.
 */
#include "Quorvel/Sidebar/FavoriteTile.hpp"

#include "Base/Check.hpp"
#include "Quorvel/Common/Favicon.hpp"
#include "Quorvel/Sidebar/FavoriteMenu.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

using ui::Color;
using ui::View;

View FavoriteTile::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  const ui::State<bool> hovered = ctx.state<bool>("hovered", false);
  sidebar::SidebarState* s = state;
  const std::string& id = fav.id;
  const bool selected = s->selectedTab() == id;

  // Selection wins over hover, so a selected tile does not change under the pointer.
  View tile = ui::RoundedRectangle(cornerRadius).fill(selected ? theme.card : hovered.get() ? theme.hover : theme.fill);
  if (selected) {
    const Color outline = theme.dark ? Color::white().opacity(0.7) : Color::black().opacity(0.14);
    tile = tile.overlay(ui::RoundedRectangle(cornerRadius).strokeBorder(outline, {.lineWidth = outlineWidth}));
  }
  // The shadow is applied in every case, with opacity 0 unless the tile is selected in a light
  // theme.
  tile = tile.shadow(Color::black().opacity(selected && !theme.dark ? 0.1 : 0), 3, 0, 1);

  return View(Favicon{id, iconSize, theme})
      .frame({.maxWidth = ui::infinity}).frame({.height = height})
      .background(tile)
      .contentShape(ui::Shape::roundedRectangle(cornerRadius))
      .onHover([hovered](bool inside) { hovered.set(inside); })
      .onTap([s, id] { s->activate(id); })
      .help(fav.title)
      .contextMenu([menu = FavoriteMenu{fav, s, ctx.environment<CopyTextKey>()}] { return menu.menu(); })
      .onDrag([s, id] {
        // The grid's drop handler checks the state's dragged item to place its slot, then moves
        // the id carried as text, so a drag needs both this call and the returned id.
        s->beginDrag(id);
        return id;
      })
      .id(id);
}

}  // namespace app
