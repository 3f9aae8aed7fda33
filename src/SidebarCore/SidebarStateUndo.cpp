// Undo of layout changes. Drops and merges run inside `undoable`, which keeps
// the layout before and after them in the shared record, so an undo in any
// window reverses the newest while nothing else changed the layout since.
// Otherwise undo takes back this window's last split, else reopens the newest
// closed tab.

#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

void SidebarState::undoable(const std::function<void()>& change) {
  ArcLayout before = layout();
  change();
  if (layout() == before) return;  // refused or empty: nothing to undo
  auto& history = data_->layoutUndo();
  history.push_back(SidebarData::UndoStep{.before = std::move(before), .after = layout()});
  if (history.size() > undoLimit) history.erase(history.begin());
}

void SidebarState::undo() {
  auto& history = data_->layoutUndo();
  if (!history.empty()) {
    SidebarData::UndoStep newest = std::move(history.back());
    history.pop_back();
    if (layout() == newest.after) {
      setLayout(std::move(newest.before));
      if (auto hook = onRetile) hook();
      return;
    }
    // The layout changed since: no recorded step applies any longer.
    data_->layoutUndo().clear();
  }
  if (std::optional<std::string> split = lastSplit()) {
    setLastSplit(std::nullopt);
    separate(*split);
    return;
  }
  undoClose();
}

}  // namespace sidebar
