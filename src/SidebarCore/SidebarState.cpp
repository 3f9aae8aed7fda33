/*
 * Builds a window's state over a shared SidebarData, turns it into a SavedState and back, and
 * answers read-only questions about the current Space, its tabs and the selection. Layout, archive
 * and live records sit in the shared data, while the Space index, selection and recent list belong
 * to this object. Both setters store first and then run the change hook, and the queries work out
 * their answer from the stored values on each call.
 */
#include "SidebarCore/SidebarState.hpp"

#include <algorithm>
#include <utility>

#include "Base/Ids.hpp"
#include "Base/Url.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar {

// --- Construction and saved form ---

SidebarState::SidebarState(std::shared_ptr<SidebarData> data, int spaceIndex,
                           std::optional<std::string> selectedTab)
    : data_(std::move(data)) {
  QV_CHECK(data_);
  int count = static_cast<int>(data_->layout().spaces.size());
  // With no Spaces at all the index is still 0, and `space()` then gives null.
  setSpaceIndex(spaceIndex >= 0 && spaceIndex < count ? spaceIndex : 0);
  setSelectedTab(std::move(selectedTab));
}

SidebarState::SidebarState(SavedState saved, std::shared_ptr<const base::Clock> clock)
    : SidebarState(std::make_shared<SidebarData>(std::move(saved.layout), std::move(clock))) {
  // The delegated constructor moved out only `saved.layout`; the other members of `saved` are
  // still intact here.
  data_->setArchive(std::move(saved.archive));
  data_->setCollapsed(std::move(saved.collapsed));
  setSelectedTab(std::move(saved.selectedTab));
  data_->lastActive() = std::move(saved.lastActive).value_or(SidebarData::LastActive{});
  int count = static_cast<int>(data_->layout().spaces.size());
  // Checked again because the delegated constructor ran with its default index 0, not the saved
  // one.
  setSpaceIndex(saved.spaceIndex >= 0 && saved.spaceIndex < count ? saved.spaceIndex : 0);
}

std::unique_ptr<SidebarState> SidebarState::empty(std::shared_ptr<const base::Clock> clock) {
  Space home{.id = base::newId(), .title = "Home", .profile = std::string(defaultProfile)};
  ArcLayout layout{.spaces = {std::move(home)}};
  return std::make_unique<SidebarState>(std::make_shared<SidebarData>(std::move(layout), std::move(clock)));
}

SavedState SidebarState::saved() const {
  // `lastActive()` is read through `as_const` because constness of this method does not reach the
  // object behind the shared pointer.
  return SavedState{
      .version = 1,
      .layout = data_->layout(),
      .archive = data_->archive(),
      .spaceIndex = spaceIndex(),
      .collapsed = data_->collapsed(),
      .selectedTab = selectedTab(),
      .lastActive = std::as_const(*data_).lastActive(),
  };
}

// --- This window's fields ---

void SidebarState::setSpaceIndex(int index) {
  spaceIndex_.set(index);
  runOnChange();
}

void SidebarState::setSelectedTab(std::optional<std::string> id) {
  // Compared before the write, which would make the two always equal.
  const bool same = selectedTab_() == id;
  selectedTab_.set(id);
  // The hook runs before `recent_` is updated, so it still sees the old order.
  runOnChange();
  if (!id || same) return;
  // Dropping the earlier entry keeps each id once: a, b, c becomes b, c, a when a is selected.
  std::erase(recent_, *id);
  recent_.push_back(std::move(*id));
  if (recent_.size() > recentLimit) recent_.erase(recent_.begin());
}

void SidebarState::runOnChange() {
  // Calls a copy, so a hook that replaces `onChange` does not destroy the function being run.
  if (auto hook = onChange) hook();
}

void SidebarState::runOnActivate(const Node& tab) {
  if (auto hook = onActivate) hook(tab);
}

// --- Queries ---

const Space* SidebarState::space() const { return spaceAt(spaceIndex()); }

std::string SidebarState::currentProfile() const {
  const Space* current = space();
  return current ? current->profile : std::string(defaultProfile);
}

std::vector<int> SidebarState::visibleSpaces() const {
  std::string profile = currentProfile();
  const auto& spaces = layout().spaces;
  std::vector<int> indices;
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    // Collects layout indices, not positions among the matches: profiles A, B, A with A current
    // give 0 and 2.
    if (spaces[i].profile == profile) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

const NodeList& SidebarState::favorites() const {
  // Lets the method return a reference even when the profile has no entry.
  static const NodeList none;
  const auto& byProfile = layout().favoritesByProfile;
  auto entry = byProfile.find(currentProfile());
  return entry == byProfile.end() ? none : entry->second;
}

std::optional<Node> SidebarState::find(std::string_view id) const {
  if (const Node* node = data_->index().find(id)) return *node;
  return std::nullopt;
}

std::string SidebarState::titleOf(const Node& node) const {
  const auto& info = liveInfo();
  auto entry = info.find(node.id);
  if (entry != info.end() && entry->second.title && !entry->second.title->empty()) {
    return *entry->second.title;
  }
  return node.title;
}

std::optional<int> SidebarState::spaceIndexContaining(std::string_view id) const {
  return data_->index().spaceContaining(id);
}

std::optional<std::string> SidebarState::selectedURL() const {
  std::optional<std::string> selected = selectedTab();
  if (!selected) return std::nullopt;
  const auto& info = liveInfo();
  // Only presence counts here: a reported but empty URL still wins, unlike an empty title in
  // `titleOf`.
  if (auto entry = info.find(*selected); entry != info.end() && entry->second.url) {
    return entry->second.url;
  }
  if (const Node* node = data_->index().find(*selected)) return node->url;
  return std::nullopt;
}

std::optional<std::string> SidebarState::selectedHost() const {
  std::optional<std::string> url = selectedURL();
  if (!url) return std::nullopt;
  return base::Url::hostOf(*url);
}

bool SidebarState::isFavorite(std::string_view id, const ArcLayout& layout) {
  return std::ranges::any_of(layout.favoritesByProfile,
                             [&](const auto& entry) { return tree::contains(entry.second, id); });
}

}  // namespace sidebar
