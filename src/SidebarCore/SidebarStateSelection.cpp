// Selection and Space navigation: the selected tab and the recent-tab list,
// activation (how a tab reaches a browser), browser navigation, stepping
// between tabs, the start-up tab, and every way of changing the current Space.

#include <algorithm>
#include <cmath>
#include <utility>

#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

// The id leaves `recent_` even when another tab is selected, so a later fallback cannot land on
// it. Only if it was the selected tab is a successor sought, from the back of the list, as the
// first id `mine` accepts. With recent A, B, C, removing C while `mine` accepts only A selects A.
// An empty `mine`, or no match, clears the selection.
void SidebarState::fallBack(const std::string& tabId, const std::function<bool(const std::string&)>& mine) {
  std::erase(recent_, tabId);
  if (selectedTab() != tabId) return;
  std::optional<std::string> next;
  for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
    if (mine && mine(*it)) {
      next = *it;
      break;
    }
  }
  setSelectedTab(std::move(next));
}

void SidebarState::activate(const std::string& tabId) {
  setSelectedTab(tabId);
  // This stamp is what `startupTab` compares when it has to choose a tab.
  data_->lastActive()[tabId] = data_->clock().now();
  // Copies: the hooks may change the model.
  std::vector<Node> peers = splitPeers(tabId).value_or(std::vector<Node>{});
  // The other panes go first and the requested tab last, so its hook has the final say.
  for (const auto& peer : peers) {
    if (peer.id != tabId) runOnActivate(peer);
  }
  // Looked up only now, because the peers' hooks may have removed or altered the tab.
  if (auto node = find(tabId)) runOnActivate(*node);
}

void SidebarState::navigate(NavAction action) {
  std::optional<std::string> selected = selectedTab();
  if (!selected) return;
  // Only a live tab has a browser page to steer. For one that is not live, reload means activating
  // it, and any other action is dropped.
  if (live().contains(*selected)) {
    if (auto hook = onNavigate) hook(*selected, action);
  } else if (action == NavAction::reload) {
    activate(*selected);
  }
}

// The pointers lead into the layout and hold only until it changes. The order, Favorites, then
// pinned, then today, is the one `selectTab` steps through.
std::vector<const Node*> SidebarState::currentTabs() const {
  std::vector<const Node*> tabs;
  auto collect = [&](const NodeList& list) {
    tree::forEachTab(list, [&](const Node& tab) { tabs.push_back(&tab); });
  };
  collect(favorites());
  if (const Space* current = space()) {
    collect(current->pinned);
    collect(current->today);
  }
  return tabs;
}

namespace {
// A missing id gives the same end position as an id not in the list, so callers handle both in one
// test.
auto positionOf(const std::vector<const Node*>& tabs, const std::optional<std::string>& id) {
  if (!id) return tabs.end();
  return std::ranges::find_if(tabs, [&](const Node* tab) { return tab->id == *id; });
}
}  // namespace

void SidebarState::selectTab(int step) {
  std::vector<const Node*> tabs = currentTabs();
  if (tabs.empty()) return;
  auto position = positionOf(tabs, selectedTab());
  const Node* target = nullptr;
  if (position != tabs.end()) {
    // Signed arithmetic lets a step before the first tab show up as -1. There is no wrapping: with
    // five tabs, index 4 plus 1 is 5 and nothing happens.
    long index = static_cast<long>(position - tabs.begin()) + step;
    if (index < 0 || index >= static_cast<long>(tabs.size())) return;
    target = tabs[static_cast<std::size_t>(index)];
  } else {
    target = step > 0 ? tabs.front() : tabs.back();
  }
  std::string id = target->id;  // a copy: activation may change the layout
  activate(id);
}

std::optional<std::string> SidebarState::startupTab() const {
  std::vector<const Node*> tabs = currentTabs();
  std::optional<std::string> selected = selectedTab();
  if (positionOf(tabs, selected) != tabs.end()) return selected;
  // A const method does not make the data behind `data_` const, so `as_const` keeps this lookup
  // read-only.
  const auto& stamps = std::as_const(*data_).lastActive();
  const Node* best = nullptr;
  base::Date bestTime;
  for (const Node* tab : tabs) {
    auto stamp = stamps.find(tab->id);
    if (stamp == stamps.end()) continue;
    // The strict comparison lets the earlier tab win when two stamps are equal.
    if (!best || stamp->second > bestTime) {
      best = tab;
      bestTime = stamp->second;
    }
  }
  if (!best) return std::nullopt;
  return best->id;
}

// The number counts visible Spaces from 1, while `setSpaceIndex` takes a layout index. With
// visible indices 0, 2, 5, number 3 selects index 5.
void SidebarState::switchTo(int number) {
  std::vector<int> visible = visibleSpaces();
  if (number >= 1 && number <= static_cast<int>(visible.size())) {
    setSpaceIndex(visible[static_cast<std::size_t>(number - 1)]);
  }
}

void SidebarState::selectFavorite(int number) {
  const auto& list = favorites();
  if (number >= 1 && number <= static_cast<int>(list.size())) {
    // Copied because activation may change the Favorites that `list` refers to.
    std::string id = list[static_cast<std::size_t>(number - 1)].id;
    activate(id);
  }
}

void SidebarState::selectSpaceAt(int index) {
  if (index >= 0 && index < static_cast<int>(layout().spaces.size())) setSpaceIndex(index);
}

const Space* SidebarState::spaceAt(int index) const {
  const auto& spaces = layout().spaces;
  if (index < 0 || index >= static_cast<int>(spaces.size())) return nullptr;
  return &spaces[static_cast<std::size_t>(index)];
}

std::optional<int> SidebarState::swipeNeighbour(double offset) const {
  // NaN would fail the `offset < 0` test below and pass for a swipe backwards.
  if (offset == 0 || std::isnan(offset)) return std::nullopt;
  std::vector<int> visible = visibleSpaces();
  auto position = std::ranges::find(visible, spaceIndex());
  if (position == visible.end()) return std::nullopt;
  // A negative offset leads to the next visible Space, a positive one to the previous. With 0, 2,
  // 5 visible and 2 current, -40 gives 5 and 40 gives 0.
  long target = static_cast<long>(position - visible.begin()) + (offset < 0 ? 1 : -1);
  if (target < 0 || target >= static_cast<long>(visible.size())) return std::nullopt;
  return visible[static_cast<std::size_t>(target)];
}

bool SidebarState::switchSpace(int step) {
  std::vector<int> visible = visibleSpaces();
  auto position = std::ranges::find(visible, spaceIndex());
  if (position == visible.end()) return false;
  long target = static_cast<long>(position - visible.begin()) + step;
  if (target < 0 || target >= static_cast<long>(visible.size())) return false;
  setSpaceIndex(visible[static_cast<std::size_t>(target)]);
  return true;
}

// A tab outside the Spaces, such as a Favorite, takes the current Space's profile. An empty result
// covers both a profile other than Safari's and no Space at all.
std::optional<BrowserKind> SidebarState::browserOf(std::string_view tabId) const {
  const Space* owner = nullptr;
  if (auto index = spaceIndexContaining(tabId)) {
    owner = spaceAt(*index);
  } else {
    owner = space();
  }
  if (owner && owner->profile == safariProfile) return BrowserKind::safari;
  return std::nullopt;
}

}  // namespace sidebar
