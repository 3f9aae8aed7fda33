#include "Quorvel/Sidebar/RowDropZones.hpp"

#include "Base/Check.hpp"
#include "Quorvel/Sidebar/InsertLine.hpp"

namespace app {

namespace {

using Zone = RowDropZones::Zone;
using ui::Color;
using ui::View;

// How far the insertion line stands out past the row's edge, so that it
// sits on the gap between two rows.
constexpr double lineShift = 1.5;

// The middle band over a tab or split row that the dragged tab can join:
// the row's trailing half, where the joining tab will show.
View mergeHighlight() {
  return ui::HStack(4,
                    {
                        Color::clear(),
                        ui::RoundedRectangle(8).fill(Color::white().opacity(0.35)),
                    })
      .padding(ui::EdgeInsets{.top = 3, .leading = 11, .bottom = 3, .trailing = 11});
}

// The middle band over a folder row: the whole row, tinted.
View intoHighlight() {
  return ui::RoundedRectangle(10).fill(Color::white().opacity(0.22)).padding(ui::Edges::horizontal, 8);
}

// An overlay only shows: the drag and the pointer go to the row beneath.
View passive(View view) { return view.isEmpty() ? view : view.allowsHitTesting(false); }

}  // namespace

std::optional<Zone> RowDropZones::zoneAt(const sidebar::SidebarState& state, const std::string& id, bool isFolder,
                                         double y) {
  const std::optional<std::string>& dragging = state.dragging();
  if (!dragging || *dragging == id) return std::nullopt;
  if (y < upperLimit) return Zone::above;
  if (y > lowerLimit) return Zone::below;
  if (isFolder) return Zone::into;
  if (state.canMerge(*dragging, id)) return Zone::merge;
  return y >= rowHeight / 2 ? Zone::below : Zone::above;
}

void RowDropZones::Delegate::set(std::optional<Zone> z) const {
  if (zone.get() != z) zone.set(z);
}

bool RowDropZones::Delegate::validateDrop(const ui::DropInfo&) const { return state->dragging().has_value(); }

void RowDropZones::Delegate::dropEntered(const ui::DropInfo& info) const { set(zoneAt(info.location.y)); }

void RowDropZones::Delegate::dropUpdated(const ui::DropInfo& info) const { set(zoneAt(info.location.y)); }

void RowDropZones::Delegate::dropExited(const ui::DropInfo&) const {
  if (zone.get()) zone.set(std::nullopt);
}

bool RowDropZones::Delegate::performDrop(const ui::DropInfo& info) const {
  // The zone acted on is the one under the pointer now, not the last one
  // shown.
  const std::optional<Zone> z = zoneAt(info.location.y);
  if (zone.get()) zone.set(std::nullopt);
  if (!z || info.items.empty()) return false;

  // Our drags carry the id synchronously, on the main thread: the drop is
  // taken and carried out at once.
  const std::string dropped = info.items.front();
  state->setDragging(std::nullopt);
  if (dropped == id || !state->data().index().find(dropped)) return true;
  switch (*z) {
    case Zone::merge:
      state->merge(dropped, id);  // records its own undo step
      break;
    case Zone::above:
      state->undoable([&] { state->move(dropped, sidebar::Drop::before(id)); });
      break;
    case Zone::below:
      state->undoable([&] { state->move(dropped, sidebar::Drop::after(id)); });
      break;
    case Zone::into:
      state->undoable([&] { state->move(dropped, sidebar::Drop::into(id)); });
      break;
  }
  return true;
}

ui::DropDelegate RowDropZones::Delegate::handler() const { return ui::dropDelegateOf(*this); }

View RowDropZones::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  const ui::State<std::optional<Zone>> zone = ctx.state<std::optional<Zone>>("zone");
  const std::optional<Zone> shown = zone.get();

  View line;
  if (shown == Zone::above) line = View(InsertLine{}).offset(0, -lineShift);
  if (shown == Zone::below) line = View(InsertLine{}).offset(0, lineShift);
  View highlight;
  if (shown == Zone::merge) highlight = mergeHighlight();
  if (shown == Zone::into) highlight = intoHighlight();

  const Delegate delegate{id, isFolder, state, zone};
  return content.overlay(passive(line), shown == Zone::above ? ui::Alignment::top() : ui::Alignment::bottom())
      .overlay(passive(highlight))
      .onDrop(delegate.handler());
}

}  // namespace app
