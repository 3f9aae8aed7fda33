// Spaces: adding, retitling, theming, giving an icon, deleting and reordering
// them, and the link-routing rules. A Space is named by its index in the
// layout's Spaces; the archive names Spaces the same way, so every operation
// that renumbers Spaces renumbers the archive with them.

#include <algorithm>
#include <cstddef>

#include "Base/Ids.hpp"
#include "Base/Text.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

std::optional<int> indexOfSpace(const std::vector<Space>& spaces, std::string_view id) {
  auto found = std::ranges::find(spaces, id, &Space::id);
  if (found == spaces.end()) return std::nullopt;
  return static_cast<int>(found - spaces.begin());
}

[[maybe_unused]] bool isOnlySpaceOfItsProfile(const std::vector<Space>& spaces, int index) {
  const std::string& profile = spaces[at(index)].profile;
  return std::ranges::count(spaces, profile, &Space::profile) < 2;
}

}  // namespace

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
  std::optional<int> index = indexOfSpace(layout().spaces, spaceId);
  if (!index) return false;
  deleteSpace(*index);
  return !indexOfSpace(layout().spaces, spaceId);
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
