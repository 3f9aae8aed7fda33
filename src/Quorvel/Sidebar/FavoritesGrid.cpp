#include "Quorvel/Sidebar/FavoritesGrid.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "Base/Check.hpp"
#include "Quorvel/Sidebar/FavoriteDrop.hpp"
#include "Quorvel/Sidebar/FavoriteTile.hpp"

namespace app {

using ui::View;

namespace {

// One cell of the grid: a favorite, or the placeholder when empty.
struct Item {
  std::optional<sidebar::Node> fav;
};

// Where a dragged tab would land: a dashed outline just inside the cell.
View placeholder(const Theme& theme, double height) {
  return ui::RoundedRectangle(FavoritesGrid::placeholderCornerRadius)
      .strokeBorder(theme.text.opacity(0.5), {.lineWidth = 1.5, .dash = {4, 3}})
      .frame({.maxWidth = ui::infinity}).frame({.height = height});
}

// An empty grid while a tab of this window is dragged: a zone as tall as a
// row, outlined so that the user finds where a favorite goes, and filled
// while the drag is over it.
View dropZone(const Theme& theme, bool over) {
  const View outline = ui::RoundedRectangle(FavoritesGrid::placeholderCornerRadius)
                           .strokeBorder(theme.text.opacity(over ? 0.6 : 0.4), {.lineWidth = 1.5, .dash = {4, 3}});
  View zone = over ? View(ui::RoundedRectangle(FavoritesGrid::placeholderCornerRadius).fill(theme.hover)).overlay(outline)
                   : outline;
  return zone.frame({.maxWidth = ui::infinity}).frame({.height = FavoritesGrid::dropZoneHeight});
}

}  // namespace

FavoritesGrid::Shape FavoritesGrid::shapeFor(int items) {
  if (items <= 4) return {std::max(items, 1), 47};
  if (items <= 8) return {4, 47};
  if (items <= 15) return {5, 42};
  return {6, 38};
}

View FavoritesGrid::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  const ui::State<std::optional<int>> slot = ctx.state<std::optional<int>>("slot");
  const ui::State<double> width = ctx.state<double>("width", initialWidth);
  const Theme& t = theme;
  sidebar::SidebarState* s = state;

  // A favorite being dragged leaves its place while the placeholder shows.
  const std::optional<std::string> dragged = slot.get() ? s->dragging() : std::nullopt;
  std::vector<Item> items;
  for (const sidebar::Node& fav : s->favorites()) {
    if (fav.id != dragged) items.push_back({fav});
  }
  const int shown = static_cast<int>(items.size());
  if (slot.get()) items.insert(items.begin() + std::clamp(*slot.get(), 0, shown), Item{});

  const int n = static_cast<int>(items.size());
  const Shape shape = shapeFor(n);
  const FavoriteDrop drop{s, slot, shown, shape.columns, shape.tileHeight, width.get()};
  View content;
  if (s->favorites().empty() && drop.canDrop()) {
    content = dropZone(t, slot.get().has_value()).padding(ui::Edges::vertical, emptyMargin);
  } else if (n > 0) {
    const double height = shape.tileHeight;
    content = ui::Grid(std::vector<ui::GridItem>(static_cast<std::size_t>(shape.columns), ui::GridItem::flexible(10)),
                       spacing, spacing,
                       {ui::ForEach(
                           items, [](const Item& item) { return item.fav ? item.fav->id : std::string(); },
                           [s, t, height](const Item& item) -> View {
                             if (!item.fav) return placeholder(t, height);
                             return FavoriteTile{*item.fav, s, t, height};
                           })})
                  .animation(ui::Animation::easeOut(slotDuration), slot.get());
  } else {
    content = View(ui::Color::clear()).frame({.height = emptyHeight}).padding(ui::Edges::vertical, emptyMargin);
  }

  return content.padding(ui::Edges::horizontal, margin)
      .contentShape(ui::Shape::rectangle())
      .onSizeChange([width](base::Size size) { width.set(size.width - 2 * margin); })
      .onDrop(drop.handler());
}

}  // namespace app
