/*
 * Lays out the visible Spaces as a horizontal row of equal slots. Each build lists the Spaces,
 * derives one slot width from their number and the last measured strip width, and turns on
 * scrolling and faded ends when the slots cannot all fit. The measured width is view state, so a
 * size change feeds the next layout. Each item carries its Space's id as its view id, which the
 * reveal task uses to centre the current Space.
 */
#include "Quorvel/Sidebar/SpaceStrip.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Base/Check.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Sidebar/SpaceMenu.hpp"
#include "Quorvel/Sidebar/TodayDivider.hpp"
#include "Quorvel/Windows/ViewActions.hpp"

namespace app {

using ui::View;

namespace {

// One Space's slot: its icon or a dot, centred in the whole slot, which
// takes clicks, right clicks and drops.
struct StripItem {
  sidebar::SidebarState* state = nullptr;
  SpaceStrip::Item item;
  double slot = SpaceStrip::maxSlot;
  bool current = false;
  Theme theme;
  ui::Binding<std::optional<int>> confirmDelete;
  ui::Binding<std::optional<int>> pickIcon;
  SpaceMenuActions actions;

  View body(ui::Ctx&) const {
    // The same colour serves the icon, through the foreground, and the dot, through its fill.
    const ui::Color color = current ? theme.text : theme.muted.opacity(SpaceStrip::otherOpacity);
    View content;
    // A slot too narrow for an icon shows a dot, whose diameter also marks the current Space.
    if (slot >= SpaceStrip::iconSlot) {
      content = View(SpaceIcon{item.icon}).font(ui::Font::system(SpaceStrip::iconSize, ui::Font::Weight::semibold));
    } else {
      const double d = current ? SpaceStrip::currentDot : SpaceStrip::otherDot;
      content = ui::Circle().fill(color).frame(d, d);
    }
    // The handlers capture this pointer and copies of the values they need, not the view itself.
    sidebar::SidebarState* s = state;
    const SpaceMenu menu{
        .state = s, .index = item.index, .confirmDelete = confirmDelete, .pickIcon = pickIcon, .actions = actions};
    // A dragged row's preview is wider than the whole strip: it stands
    // clear of the item the pointer is over, so the user sees which Space
    // the rows go to.
    ui::DropDelegate drop = TodayDrop{s, item.index}.handler();
    drop.keepInSight = true;
    // The frame comes before the shape and the handlers, so they cover the whole slot and not just
    // a small dot.
    return content.foreground(color)
        .frame(slot, SpaceStrip::height)
        .contentShape(ui::Shape::rectangle())
        .onTap([s, i = item.index] { s->selectSpaceAt(i); })
        .help(item.title)
        .contextMenu([menu] { return menu.menu(); })
        .onDrop(std::move(drop));
  }
};

// Brings the current Space's item to the middle of the strip.
void reveal(const sidebar::SidebarState& state, ui::ScrollPosition position) {
  const sidebar::Space* current = state.space();
  if (!current) return;
  // Must equal the id that body gives the item, or the scroll finds no target.
  const std::string id = current->id;
  ui::withAnimation(ui::Animation::easeOut(SpaceStrip::revealDuration),
                    [&] { position.scrollTo(id, ui::ScrollAnchor::center); });
}

}  // namespace

std::vector<SpaceStrip::Item> SpaceStrip::items(const sidebar::SidebarState& state) {
  std::vector<Item> out;
  // These are layout indices, kept in the item because they can differ from its place in the strip
  // when some Spaces are not visible.
  for (int index : state.visibleSpaces()) {
    const sidebar::Space* space = state.spaceAt(index);
    if (space) out.push_back({index, space->id, space->title, space->icon});
  }
  return out;
}

double SpaceStrip::slotWidth(int count, double width) {
  // Rounded down so the shares never add up to more than the width: 3 items in 100 points get 33
  // each, 99 in all. A count of 0 divides by 1, and a negative width counts as 0.
  const double share = std::floor(std::max(width, 0.0) / std::max(count, 1));
  return std::clamp(share, minSlot, maxSlot);
}

// For a width of 0 or more, this holds only when minSlot has raised the slot above its rounded
// share.
bool SpaceStrip::overflows(int count, double width) { return count * slotWidth(count, width) > width; }

ui::LinearGradient SpaceStrip::fadeMask(bool overflow) {
  const ui::Color opaque = ui::Color::black();
  const ui::Color clear = ui::Color::clear();
  if (!overflow) return {{{opaque, 0}, {opaque, 1}}, ui::UnitPoint::leading(), ui::UnitPoint::trailing()};
  // Stops are fractions of the strip's width, so the fades grow with it.
  return {{{clear, 0}, {opaque, fadeLength}, {opaque, 1 - fadeLength}, {clear, 1}},
          ui::UnitPoint::leading(),
          ui::UnitPoint::trailing()};
}

View SpaceStrip::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  // The first build uses initialWidth; onSizeChange below then stores the real width.
  const ui::State<double> width = ctx.state<double>("width", initialWidth);
  const ui::ScrollPosition position = ctx.state<ui::ScrollPosition>("position", ui::ScrollPosition()).get();
  const SpaceMenuActions& actions = ctx.environment<SidebarActionsKey>().spaceMenu;

  const std::vector<Item> shown = items(*state);
  const int n = static_cast<int>(shown.size());
  const double w = width.get();
  const double slot = slotWidth(n, w);
  const bool overflow = overflows(n, w);
  const int current = state->spaceIndex();

  std::vector<View> views;
  views.reserve(shown.size());
  for (const Item& item : shown) {
    views.push_back(View(StripItem{.state = state,
                                   .item = item,
                                   .slot = slot,
                                   .current = item.index == current,
                                   .theme = theme,
                                   .confirmDelete = confirmDelete,
                                   .pickIcon = pickIcon,
                                   .actions = actions})
                        .id(item.id));
  }
  // At least as wide as the strip, so that a few items stand in its middle.
  const View row = ui::HStack(0, std::move(views)).frame({.minWidth = w});

  // The task key joins the current index and the count, such as "1/12"; the slash keeps that apart
  // from "11/2".
  sidebar::SidebarState* s = state;
  return ui::ScrollView(ui::Axis::horizontal, row)
      .position(position)
      .scrollDisabled(!overflow)
      .mask(View(fadeMask(overflow)))
      .frame({.maxWidth = ui::infinity})
      .frame({.height = height})
      .onSizeChange([width](base::Size size) { width.set(size.width); })
      .task(std::to_string(current) + "/" + std::to_string(n), 0, [s, position] { reveal(*s, position); });
}

}  // namespace app
