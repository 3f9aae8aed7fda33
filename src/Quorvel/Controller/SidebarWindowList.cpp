/*
 * Looks up windows by id, page or focus, and carries out removal and activation. Lookups that must
 * name a window end in active(), which itself falls back to the newest window. The list and the
 * model are separate: an id the model knows may have no window here, so each id is resolved
 * through window() and may yield null.
 */
#include "Quorvel/Controller/SidebarWindowList.hpp"

#include <algorithm>

namespace app {

SidebarWindow* SidebarWindowList::window(std::optional<WindowID> id) const {
  if (!id) return nullptr;
  for (const auto& window : windows_) {
    if (window->id == *id) return window.get();
  }
  return nullptr;
}

std::shared_ptr<SidebarWindow> SidebarWindowList::held(const SidebarWindow* window) const {
  if (!window) return nullptr;
  for (const auto& entry : windows_) {
    if (entry.get() == window) return entry;
  }
  return nullptr;
}

SidebarWindow* SidebarWindowList::active() const {
  if (SidebarWindow* found = window(model_.active())) return found;
  return windows_.empty() ? nullptr : windows_.back().get();
}

std::optional<SidebarWindowList::WindowID> SidebarWindowList::ownerOf(const std::string& key) const {
  auto owner = model_.owner().find(key);
  if (owner == model_.owner().end()) return std::nullopt;
  return owner->second;
}

SidebarWindow* SidebarWindowList::owning(const std::string& key) const {
  if (SidebarWindow* found = window(ownerOf(key))) return found;
  return active();
}

SidebarWindow* SidebarWindowList::keyboard() const {
  if (focusedPage_) {
    // A focused page without an owner, or whose owner has no window here, falls through to the key
    // panel.
    if (SidebarWindow* found = window(ownerOf(*focusedPage_))) return found;
  }
  for (const auto& window : windows_) {
    if (window->panel().isKey()) return window.get();
  }
  return active();
}

std::shared_ptr<SidebarWindow> SidebarWindowList::remove(WindowID id) {
  // Held here, so that the window outlives its removal from the list.
  std::shared_ptr<SidebarWindow> closing;
  for (const auto& window : windows_) {
    if (window->id == id) {
      closing = window;
      break;
    }
  }
  if (!closing) return nullptr;

  // Marked before close() so that code run by the closing panel can ask removing(). The window is
  // still in the list then, and leaves it only afterwards. Neither the model nor the current
  // sidebar's count is updated here.
  removing_.insert(id);
  closing->edgeTimer.cancel();
  closing->panel().close();
  std::erase_if(windows_, [&](const auto& window) { return window->id == id; });
  removing_.erase(id);
  return closing;
}

bool SidebarWindowList::activate(SidebarWindow& window) {
  // Both are compared because the active id can match while the current sidebar still follows
  // another state.
  if (model_.active() == window.id && current_.state() == window.state) return false;
  model_.activate(window.id);
  current_.setState(window.state);
  countChanged();
  return true;
}

}  // namespace app
