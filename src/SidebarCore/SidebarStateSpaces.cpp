// Spaces: adding, retitling, theming, giving an icon, deleting and reordering
// them, and the link-routing rules. A Space is named by its index in the
// layout's Spaces; the archive names Spaces the same way, so every operation
// that renumbers Spaces renumbers the archive with them.

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Base/Ids.hpp"
#include "Base/Text.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

bool isOnlySpaceOfItsProfile(const std::vector<Space>& spaces, int index) {
  const std::string& profile = spaces[at(index)].profile;
  return std::ranges::count(spaces, profile, &Space::profile) < 2;
}

}  // namespace

std::optional<int> SidebarState::indexOfSpace(std::string_view spaceId) const {
  const std::vector<Space>& spaces = layout().spaces;
  auto found = std::ranges::find(spaces, spaceId, &Space::id);
  if (found == spaces.end()) return std::nullopt;
  return static_cast<int>(found - spaces.begin());
}

std::vector<Node> SidebarState::tabsOf(const Space& space) {
  std::vector<Node> tabs = CommandSearch::flat(space.pinned);
  std::vector<Node> today = CommandSearch::flat(space.today);
  tabs.insert(tabs.end(), std::make_move_iterator(today.begin()), std::make_move_iterator(today.end()));
  return tabs;
}

int SidebarState::addSpace(const std::string& title) {
  Space fresh{.id = base::newId(), .title = title, .profile = currentProfile()};
  data_->editLayout([&](ArcLayout& layout) { layout.spaces.push_back(std::move(fresh)); });
  setSpaceIndex(static_cast<int>(layout().spaces.size()) - 1);
  return spaceIndex();
}

void SidebarState::renameSpace(int index, std::string_view title) {
  std::string trimmed = base::trimmedWhitespaceAndNewlines(title);
  if (!spaceAt(index) || trimmed.empty()) return;
  data_->editLayout([&](ArcLayout& layout) { layout.spaces[at(index)].title = std::move(trimmed); });
}

void SidebarState::setSpaceTheme(int index, std::optional<RGB> color, bool dark) {
  if (!spaceAt(index)) return;
  data_->editLayout([&](ArcLayout& layout) { layout.spaces[at(index)].color = color; });
  data_->editLayout([&](ArcLayout& layout) { layout.spaces[at(index)].dark = dark; });
}

void SidebarState::setSpaceIcon(int index, std::optional<std::string> icon) {
  if (!spaceAt(index)) return;
  data_->editLayout([&](ArcLayout& layout) { layout.spaces[at(index)].icon = std::move(icon); });
}

bool SidebarState::deleteSpaceWithID(std::string_view spaceId) {
  std::optional<int> index = indexOfSpace(spaceId);
  if (!index) return false;
  deleteSpace(*index);
  return !indexOfSpace(spaceId);
}

void SidebarState::deleteSpace(int index) {
  const Space* doomed = spaceAt(index);
  if (!doomed || isOnlySpaceOfItsProfile(layout().spaces, index)) return;
  const std::string doomedId = doomed->id;

  // The browser closes the live tabs before anything is written.
  for (const Node& tab : tabsOf(*doomed)) unload(tab.id);

  // The hooks may have changed the model: go on with the Space as it now
  // stands, and archive exactly the tabs that leave with it.
  std::optional<int> found = indexOfSpace(doomedId);
  if (!found || isOnlySpaceOfItsProfile(layout().spaces, *found)) return;
  const int d = *found;
  const std::string profile = layout().spaces[at(d)].profile;
  std::vector<Node> leaving = tabsOf(layout().spaces[at(d)]);

  std::vector<Closed> archive;
  archive.reserve(this->archive().size() + leaving.size());
  for (const Closed& entry : this->archive()) {
    if (entry.spaceIndex == d) {
      archive.push_back(Closed{.tab = entry.tab, .spaceIndex = 0, .closedAt = entry.closedAt});
    } else {
      archive.push_back(entry);
      if (entry.spaceIndex > d) --archive.back().spaceIndex;
    }
  }
  const base::Date now = data_->clock().now();
  for (Node& tab : leaving) archive.push_back(Closed{.tab = std::move(tab), .spaceIndex = 0, .closedAt = now});

  std::optional<std::string> currentId;
  if (const Space* current = space()) currentId = current->id;

  data_->editLayout([&](ArcLayout& layout) { layout.spaces.erase(layout.spaces.begin() + d); });
  data_->setArchive(std::move(archive));

  const std::vector<Space>& spaces = layout().spaces;
  std::optional<int> next;
  if (currentId) next = indexOfSpace(*currentId);
  if (!next) {
    // The nearest Space of the same profile before the deleted one, else the
    // first one after it.
    for (int i = 0; i < static_cast<int>(spaces.size()); ++i) {
      if (spaces[at(i)].profile != profile) continue;
      if (i < d || !next) next = i;
      if (i >= d) break;
    }
  }
  setSpaceIndex(next.value_or(0));

  if (std::optional<std::string> selected = selectedTab(); selected && !find(*selected)) {
    setSelectedTab(std::nullopt);
  }
}

void SidebarState::moveSpace(int from, int to) {
  const int count = static_cast<int>(layout().spaces.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;

  // Where the Space at each old index ends up.
  auto moved = [&](int old) {
    if (old == from) return to;
    if (from < to && old > from && old <= to) return old - 1;
    if (to < from && old >= to && old < from) return old + 1;
    return old;
  };
  const int current = spaceIndex();

  std::vector<Closed> archive = this->archive();
  for (Closed& entry : archive) {
    if (entry.spaceIndex >= 0 && entry.spaceIndex < count) entry.spaceIndex = moved(entry.spaceIndex);
  }
  data_->setArchive(std::move(archive));

  data_->editLayout([&](ArcLayout& layout) {
    auto& spaces = layout.spaces;
    if (from < to) {
      std::rotate(spaces.begin() + from, spaces.begin() + from + 1, spaces.begin() + to + 1);
    } else {
      std::rotate(spaces.begin() + to, spaces.begin() + from, spaces.begin() + from + 1);
    }
  });

  // A window without a current Space stays without one.
  setSpaceIndex(current >= 0 && current < count ? moved(current) : current);
}

void SidebarState::setRules(std::vector<RoutingRule> rules) {
  data_->editLayout([&](ArcLayout& layout) { layout.rules = std::move(rules); });
}

}  // namespace sidebar
