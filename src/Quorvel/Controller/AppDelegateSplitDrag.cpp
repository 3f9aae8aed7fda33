// A tab dragged from a sidebar onto the browser page beside it: the overlay
// over the page, the preview of the split to come, and the split made by
// the drop.

#include <cmath>

#include "Quorvel/Common/FaviconCache.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

namespace {

// A split holds at most 4 tabs: a page showing this many takes no more.
constexpr std::size_t maxPanes = 3;

}  // namespace

void AppDelegate::startSplitDrag(const std::string& id) {
  SidebarWindow* active = activeWindow();
  std::shared_ptr<sidebar::SidebarState> state = active ? active->state : firstState();
  if (!state) return;

  std::optional<std::string> selected = state->selectedTab();
  if (state->libraryOpen() || !selected || *selected == id || !state->live().contains(*selected)) return;
  std::optional<sidebar::Node> dragged = state->find(id);
  if (!dragged || !dragged->isTab() || state->splitPeers(id)) return;

  std::optional<base::Rect> page = pageArea();
  if (!page) return;
  std::vector<sidebar::Node> panes;
  if (std::optional<std::vector<sidebar::Node>> peers = state->splitPeers(*selected)) {
    panes = std::move(*peers);
  } else if (std::optional<sidebar::Node> single = state->find(*selected)) {
    panes.push_back(std::move(*single));
  }
  if (panes.size() > maxPanes) return;

  base::WeakPtr<AppDelegate> alive = weak();
  std::weak_ptr<sidebar::SidebarState> weakState = state;
  splitDrop_.onPreview = [this, alive, panes](std::optional<bool> side) {
    if (alive) previewSplit(panes, side);
  };
  splitDrop_.onDrop = [alive, weakState, anchor = *selected](const std::string& joining, bool leading) {
    std::shared_ptr<sidebar::SidebarState> target = weakState.lock();
    if (!alive || !target) return;
    target->makeSplit(anchor, joining,
                      leading ? sidebar::SidebarState::JoinAt::start : sidebar::SidebarState::JoinAt::end);
    target->activate(joining);
  };
  splitDrop_.begin(*page, static_cast<int>(panes.size()), state->titleOf(*dragged),
                   FaviconCache::shared().image(id));
}

void AppDelegate::previewSplit(const std::vector<sidebar::Node>& panes, std::optional<bool> side) {
  if (!side) {
    placeBrowserWindows(nullptr);
    return;
  }
  sidebar::SidebarState* state = activeState();
  if (!state) return;
  const double columns = static_cast<double>(panes.size() + 1);
  for (std::size_t k = 0; k < panes.size(); ++k) {
    if (!state->live().contains(panes[k].id)) continue;
    std::optional<base::Rect> area = browserFrame(activeWindow());
    if (!area) continue;
    // The panes shift one column right to free the first, or keep their
    // places and free the last.
    const double width = std::floor(area->width() / columns);
    const double column = *side ? static_cast<double>(k + 1) : static_cast<double>(k);
    placeAt(panes[k].id, base::Rect{area->minX() + column * width, area->minY(), width, area->height()});
  }
}

}  // namespace app
