// Where browser pages go: each window's page area beside its panel, the
// columns of a split view, and the placing of one page or of every live one.

#include <cmath>

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

std::optional<base::Rect> AppDelegate::browserFrame(const SidebarWindow* window) const {
  if (!window) return std::nullopt;
  std::optional<sidebar::SidebarWindows::Window> entry = sidebars_.model().window(window->id);
  if (!entry) return std::nullopt;
  base::Rect frame = entry->frame;
  // A hidden, closed or paused sidebar leaves its strip to the page.
  if (window->visibility.pageFullWidth()) frame = frame.united(sidebar::SidebarWindows::sidebarFrame(frame));
  return screens_.convert(frame);
}

std::optional<base::Rect> AppDelegate::pageArea() const {
  SidebarWindow* active = activeWindow();
  if (!active) return std::nullopt;
  return pageAreaOf(*active);
}

std::optional<base::Rect> AppDelegate::pageAreaOf(const SidebarWindow& window) const {
  std::optional<sidebar::SidebarWindows::Window> entry = sidebars_.model().window(window.id);
  if (!entry) return std::nullopt;
  return entry->frame;
}

std::optional<base::Rect> AppDelegate::slice(int column, int count, const SidebarWindow* window) const {
  const SidebarWindow* target = window ? window : activeWindow();
  std::optional<base::Rect> area = browserFrame(target);
  if (!area || count <= 0) return std::nullopt;
  // Every column has the same whole width; what the division leaves stays
  // uncovered at the right.
  double width = std::floor(area->width() / count);
  return base::Rect{area->minX() + column * width, area->y(), width, area->height()};
}

std::optional<base::Rect> AppDelegate::frameIn(const std::string& key, const SidebarWindow* window) const {
  if (!window) return std::nullopt;
  if (std::optional<std::vector<sidebar::Node>> peers = window->state->splitPeers(key)) {
    auto found = std::ranges::find_if(*peers, [&](const sidebar::Node& node) { return node.id == key; });
    if (found != peers->end()) {
      return slice(static_cast<int>(found - peers->begin()), static_cast<int>(peers->size()), window);
    }
  }
  return browserFrame(window);
}

std::optional<base::Rect> AppDelegate::frameFor(const std::string& key) const {
  return frameIn(key, windowOwning(key));
}

void AppDelegate::placeAt(const std::string& key, const base::Rect& topLeft) {
  placements_.placed(key, appKitRect(topLeft));
  const sidebar::BridgeCommand place{sidebar::BridgeCommand::Place{.key = key, .bounds = topLeft}};
  (void)link_->send(place, activeState());
}

void AppDelegate::place(const std::string& key) {
  if (std::optional<base::Rect> frame = frameFor(key)) placeAt(key, *frame);
}

void AppDelegate::placeBrowserWindows(const SidebarWindow* only) {
  sidebar::SidebarState* state = activeState();
  if (!state) return;
  // A copy: sending may lead to changes of the live set.
  std::set<std::string> live = state->live();
  for (const std::string& key : live) {
    auto owner = sidebars_.model().owner().find(key);
    if (only && (owner == sidebars_.model().owner().end() || owner->second != only->id)) continue;
    SidebarWindow* target = owner != sidebars_.model().owner().end() ? window(owner->second) : nullptr;
    if (!target) target = activeWindow();
    if (std::optional<base::Rect> frame = frameIn(key, target)) placeAt(key, *frame);
  }
}

}  // namespace app
