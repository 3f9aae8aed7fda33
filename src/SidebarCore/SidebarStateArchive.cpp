// The archive of closed tabs: Today tabs ageing into it, the bulk closings,
// and putting an archived tab back where it was. Every closing goes through
// closeTab, which makes the entry.

#include <algorithm>

#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

// The ids of the tabs inside the node, depth first (the node itself when it
// is a tab).
std::vector<std::string> tabIdsOf(const Node& node) {
  std::vector<std::string> ids;
  tree::forEachTab(std::span<const Node>(&node, 1), [&](const Node& tab) { ids.push_back(tab.id); });
  return ids;
}

}  // namespace

void SidebarState::archiveStale(double olderThan, base::Date now) {
  // The Today tabs as they are when the check starts.
  std::vector<std::string> ids;
  for (const auto& space : layout().spaces) {
    tree::forEachTab(space.today, [&](const Node& tab) { ids.push_back(tab.id); });
  }
  for (const auto& id : ids) {
    if (selectedTab() == id || live().contains(id)) continue;
    auto& stamps = data_->lastActive();
    auto stamp = stamps.find(id);
    if (stamp == stamps.end()) {
      // Never focused (restored from an older save, say): its clock starts now.
      stamps.emplace(id, now);
    } else if (now.secondsSince(stamp->second) > olderThan) {
      closeTab(id, ClosedBy::sidebar);
      data_->lastActive().erase(id);
    }
  }
}

void SidebarState::archiveBelow(const std::string& tabId) {
  std::optional<int> holder = todayHolder(tabId);
  if (!holder) return;
  const NodeList today = layout().spaces[static_cast<std::size_t>(*holder)].today;
  auto found = std::ranges::find_if(
      today, [&](const Node& node) { return node.id == tabId || tree::contains(node.children, tabId); });
  if (found == today.end()) return;
  for (auto below = std::next(found); below != today.end(); ++below) {
    for (const auto& id : tabIdsOf(*below)) closeTab(id, ClosedBy::sidebar);
  }
}

void SidebarState::clearToday() {
  const Space* current = space();
  if (!current) return;
  const NodeList today = current->today;
  for (const auto& node : today) {
    for (const auto& id : tabIdsOf(node)) closeTab(id, ClosedBy::sidebar);
  }
}

void SidebarState::restore(std::size_t index) {
  // Without a current Space there is nowhere to put the tab or to show it:
  // the entry stays in the archive.
  if (index >= archive().size() || !space()) return;

  Closed entry = archive()[index];
  data_->editArchive([&](std::vector<Closed>& entries) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  });

  int target = spaceAt(entry.spaceIndex) ? entry.spaceIndex : spaceIndex();
  // A tab still in the layout (pinned, a favorite, restored before) is not
  // put in a second time.
  if (!lookUp(entry.tab.id)) {
    std::size_t position = entry.todayBefore ? entry.todayBefore->position : 0;
    data_->editSpaceListAt(target, NodeIndex::List::today, [&](NodeList& today) {
      position = std::min(position, today.size());
      today.insert(today.begin() + static_cast<std::ptrdiff_t>(position), entry.tab);
      return NodeIndex::Place{.at = position};
    });
  }
  setSpaceIndex(target);
  activate(entry.tab.id);
}

void SidebarState::undoClose() {
  if (!archive().empty()) restore(archive().size() - 1);
}

void SidebarState::clearArchive() { data_->setArchive({}); }

}  // namespace sidebar
