#include "Quorvel/Sidebar/FavoriteDrop.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Base/Check.hpp"
#include "SidebarCore/Drop.hpp"

namespace app {

namespace {

// `value` truncated toward zero and kept within low ... high; a value that
// is not a number counts as low. Clamping before the conversion keeps any
// location, however far out, a valid index.
int truncatedWithin(double value, int low, int high) {
  if (std::isnan(value)) return low;
  return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

int FavoriteDrop::slotAt(base::Point location, int count, int cols, double height, double width) {
  count = std::max(count, 0);
  cols = std::max(cols, 1);
  const double tile = (width - (cols - 1) * spacing) / cols;
  const double pitch = tile + spacing;
  const int column = pitch > 0 ? truncatedWithin(location.x / pitch, 0, cols - 1) : 0;
  // Rows beyond `count` all give the end, so the row is kept to that range
  // before it is multiplied.
  const int row = truncatedWithin((location.y - spacing) / (height + spacing), 0, count);
  return static_cast<int>(std::min<long long>(static_cast<long long>(row) * cols + column, count));
}

bool FavoriteDrop::canDrop() const {
  const std::optional<std::string>& dragging = state->dragging();
  if (!dragging) return false;
  const std::optional<sidebar::Node> node = state->find(*dragging);
  return node && node->isTab();
}

void FavoriteDrop::update(base::Point location) const {
  const std::optional<int> s =
      canDrop() ? std::optional<int>(slotAt(location, count, cols, height, width)) : std::nullopt;
  if (slot.get() != s) slot.set(s);
}

bool FavoriteDrop::validateDrop(const ui::DropInfo&) const { return canDrop(); }

void FavoriteDrop::dropEntered(const ui::DropInfo& info) const { update(info.location); }

void FavoriteDrop::dropUpdated(const ui::DropInfo& info) const { update(info.location); }

void FavoriteDrop::dropExited(const ui::DropInfo&) const {
  if (slot.get()) slot.set(std::nullopt);
}

bool FavoriteDrop::performDrop(const ui::DropInfo& info) const {
  const std::optional<int> target = slot.get();
  if (target) slot.set(std::nullopt);
  if (!target || info.items.empty()) return false;

  // Drags inside the application hand over their text at once, on the main
  // thread: the drop is carried out here. Like a drop on a row, a taken drop
  // ends this window's drag, so that a later drag from elsewhere is not
  // mistaken for it.
  const std::string dropped = info.items.front();
  state->setDragging(std::nullopt);
  std::vector<std::string> others;
  for (const sidebar::Node& fav : state->favorites()) {
    if (fav.id != dropped) others.push_back(fav.id);
  }
  std::optional<std::string> before;
  if (*target >= 0 && static_cast<std::size_t>(*target) < others.size()) before = others[*target];
  state->undoable([&] { state->move(dropped, sidebar::Drop::favorite(before)); });
  return true;
}

ui::DropDelegate FavoriteDrop::handler() const {
  QV_CHECK(state != nullptr);
  return ui::dropDelegateOf(*this);
}

}  // namespace app
