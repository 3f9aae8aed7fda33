// Tree edits and moves: pinning, folding, renaming, new and nested folders,
// dissolving a folder, turning one into a Space, duplicating, replacing a
// pinned tab's address, handing a favorite back, and the two drag-and-drop
// operations, `move` and `merge`.
//
// Each operation writes back every list it walks, one write per list, in
// walking order, so that every window and the save follow it. A refused or
// unknown request writes nothing unless the walk already did.

#include <algorithm>

#include "Base/Ids.hpp"
#include "Base/Log.hpp"
#include "Base/Text.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

using List = NodeIndex::List;

constexpr std::string_view newFolderTitle = "New Folder";
constexpr std::size_t maxSplitTabs = 4;

Node folderNode(std::string title) {
  return Node{.id = base::newId(), .kind = Node::Kind::folder, .title = std::move(title)};
}

// Replaces the first folder with the id by its children, in place: the
// list's own nodes first, then each node's subtree in order.
bool dissolve(NodeList& list, std::string_view folderId) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == folderId && list[i].isFolder()) {
      NodeList children = std::move(list[i].children);
      auto at = list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      list.insert(at, std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
      return true;
    }
  }
  return std::ranges::any_of(list, [&](Node& node) { return dissolve(node.children, folderId); });
}

// Puts `copy` right after the first node with the id: the list's own nodes
// first, then each node's subtree in order (folders and splits alike).
bool placeAfter(NodeList& list, std::string_view id, const Node& copy) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) {
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), copy);
      return true;
    }
  }
  return std::ranges::any_of(list, [&](Node& node) { return placeAfter(node.children, id, copy); });
}

// A copy under new ids, each tab with the address its page shows now.
Node copyWithNewIds(const Node& node, const std::map<std::string, LiveInfo>& info) {
  Node copy{.id = base::newId(), .kind = node.kind, .title = node.title, .url = node.url};
  if (auto entry = info.find(node.id); entry != info.end() && entry->second.url) copy.url = entry->second.url;
  for (const auto& child : node.children) copy.children.push_back(copyWithNewIds(child, info));
  return copy;
}

}  // namespace

// --- Pins, folding, titles ---

void SidebarState::togglePin(const std::string& tabIdArgument) {
  const std::string tabId = tabIdArgument;
  std::optional<int> index = spaceIndexContaining(tabId);
  if (!index) return;
  Space changed = layout().spaces[static_cast<std::size_t>(*index)];
  if (auto tab = remove(tabId, changed.today)) {
    changed.pinned.push_back(std::move(*tab));
  } else if (auto pinnedTab = remove(tabId, changed.pinned)) {
    changed.today.insert(changed.today.begin(), std::move(*pinnedTab));
  } else {
    return;  // a folder or a split: only tabs move
  }
  data_->editLayout([&](ArcLayout& layout) { layout.spaces[static_cast<std::size_t>(*index)] = std::move(changed); });
}

void SidebarState::toggleFolder(const std::string& folderId) {
  data_->editCollapsed([&](std::set<std::string>& folded) {
    if (!folded.erase(folderId)) folded.insert(folderId);
  });
}

void SidebarState::rename(const std::string& idArgument, std::string_view title) {
  const std::string id = idArgument;
  const std::string trimmed = base::trimmedWhitespaceAndNewlines(title);
  if (trimmed.empty()) return;
  auto retitle = [&](Node& node) { node.title = trimmed; };

  // With every id in one place, the node the index finds is the one node
  // with the id: no list is walked, and the lists keep their revision.
  if (data_->index().unique()) {
    data_->editNodeFields(id, retitle);
  } else {
    retitleEverywhere(id, retitle);
  }
  if (liveInfo().contains(id)) {
    data_->editLiveInfo([&](std::map<std::string, LiveInfo>& info) { info[id].title = trimmed; });
  }
}

template <class Change>
void SidebarState::retitleEverywhere(const std::string& id, Change&& retitle) {
  std::vector<std::string> profiles;
  for (const auto& [profile, favorites] : layout().favoritesByProfile) profiles.push_back(profile);
  for (const auto& profile : profiles) {
    data_->editLayout([&](ArcLayout& layout) {
      auto list = layout.favoritesByProfile.find(profile);
      if (list != layout.favoritesByProfile.end()) update(id, list->second, retitle);
    });
  }
  for (int i = 0; i < static_cast<int>(layout().spaces.size()); ++i) {
    data_->editSpaceList(i, List::pinned, [&](NodeList& list) { update(id, list, retitle); });
    data_->editSpaceList(i, List::today, [&](NodeList& list) { update(id, list, retitle); });
  }
}

// --- Folders ---

std::optional<std::string> SidebarState::newFolder(const std::string& title) {
  if (!space()) return std::nullopt;
  Node folder = folderNode(title);
  std::string id = folder.id;
  data_->editSpaceList(spaceIndex(), List::pinned,
                       [&](NodeList& pinned) { pinned.push_back(std::move(folder)); });
  return id;
}

std::string SidebarState::newNestedFolder(const std::string& folderIdArgument) {
  const std::string folderId = folderIdArgument;
  Node folder = folderNode(std::string(newFolderTitle));
  const std::string id = folder.id;
  if (containersAround(folderId) + 2 > tree::maxFolderDepth) {
    refusedTooDeep();
    return id;
  }
  for (int i = 0; i < static_cast<int>(layout().spaces.size()); ++i) {
    bool placed = data_->editSpaceList(
        i, List::pinned, [&](NodeList& pinned) { return append(folder, folderId, pinned); });
    if (placed) break;
  }
  // The parent shows its new child, whether or not it was found.
  data_->editCollapsed([&](std::set<std::string>& folded) { folded.erase(folderId); });
  return id;
}

void SidebarState::deleteFolder(const std::string& folderIdArgument) {
  const std::string folderId = folderIdArgument;
  for (int i = 0; i < static_cast<int>(layout().spaces.size()); ++i) {
    if (data_->editSpaceList(i, List::pinned, [&](NodeList& list) { return dissolve(list, folderId); })) {
      return;
    }
    if (data_->editSpaceList(i, List::today, [&](NodeList& list) { return dissolve(list, folderId); })) {
      return;
    }
  }
}

void SidebarState::turnIntoSpace(const std::string& folderIdArgument) {
  const std::string folderId = folderIdArgument;
  std::optional<Node> folder = find(folderId);
  if (!folder || !folder->isFolder()) return;

  ArcLayout changed = layout();
  // Taken out wherever it stands, favorites included, so that its children
  // do not stand twice once they are the new Space's.
  for (auto& [profile, favorites] : changed.favoritesByProfile) {
    while (removeAny(folderId, favorites)) {
    }
  }
  for (auto& space : changed.spaces) {
    while (removeAny(folderId, space.pinned)) {
    }
    while (removeAny(folderId, space.today)) {
    }
  }
  changed.spaces.push_back(Space{.id = base::newId(), .title = folder->title, .profile = currentProfile(),
                                 .pinned = std::move(folder->children)});
  int index = static_cast<int>(changed.spaces.size()) - 1;
  data_->editLayout([&](ArcLayout& layout) {
    layout.favoritesByProfile = std::move(changed.favoritesByProfile);
    layout.spaces = std::move(changed.spaces);
  });
  setSpaceIndex(index);
}

// --- Copies and addresses ---

void SidebarState::duplicate(const std::string& idArgument) {
  const std::string id = idArgument;
  const Node* original = lookUp(id);
  if (!original || isFavorite(id, layout())) return;
  const Node copy = copyWithNewIds(*original, liveInfo());
  for (int i = 0; i < static_cast<int>(layout().spaces.size()); ++i) {
    if (data_->editSpaceList(i, List::pinned, [&](NodeList& list) { return placeAfter(list, id, copy); })) {
      return;
    }
    if (data_->editSpaceList(i, List::today, [&](NodeList& list) { return placeAfter(list, id, copy); })) {
      return;
    }
  }
}

void SidebarState::replacePinnedURL(const std::string& tabIdArgument) {
  const std::string tabId = tabIdArgument;
  auto entry = liveInfo().find(tabId);
  if (entry == liveInfo().end() || !entry->second.url) return;
  const std::string url = *entry->second.url;
  auto readdress = [&](Node& node) { node.url = url; };

  for (int i = 0; i < static_cast<int>(layout().spaces.size()); ++i) {
    data_->editSpaceList(i, List::pinned, [&](NodeList& list) { update(tabId, list, readdress); });
  }
  std::vector<std::string> profiles;
  for (const auto& [profile, favorites] : layout().favoritesByProfile) profiles.push_back(profile);
  for (const auto& profile : profiles) {
    data_->editLayout([&](ArcLayout& layout) {
      auto list = layout.favoritesByProfile.find(profile);
      if (list != layout.favoritesByProfile.end()) update(tabId, list->second, readdress);
    });
  }
}

void SidebarState::removeFavorite(const std::string& idArgument) {
  const std::string id = idArgument;
  // Without a current Space there is nowhere to put it: it stays a favorite.
  if (!space()) return;
  std::vector<std::string> profiles;
  for (const auto& [profile, favorites] : layout().favoritesByProfile) profiles.push_back(profile);
  std::optional<Node> taken;
  for (const auto& profile : profiles) {
    data_->editLayout([&](ArcLayout& layout) {
      auto list = layout.favoritesByProfile.find(profile);
      if (list != layout.favoritesByProfile.end()) taken = removeAny(id, list->second);
    });
    if (taken) break;
  }
  if (!taken) return;
  data_->editSpaceList(spaceIndex(), List::today,
                       [&](NodeList& today) { today.insert(today.begin(), std::move(*taken)); });
}

// --- Drag and drop ---

void SidebarState::move(const std::string& idArgument, const Drop& target) {
  const std::string id = idArgument;
  std::optional<Node> node = find(id);
  if (!node || node->isSplit()) return;

  // Refusals, before anything is taken out.
  const std::string* near = nullptr;
  int offset = 0;
  if (const auto* before = std::get_if<Drop::Before>(&target.target)) {
    near = &before->id;
  } else if (const auto* after = std::get_if<Drop::After>(&target.target)) {
    near = &after->id;
    offset = 1;
  } else if (const auto* into = std::get_if<Drop::Into>(&target.target)) {
    near = &into->folder;
  }
  if (near && (*near == id || tree::contains(node->children, *near) || isFavorite(*near, layout()))) return;
  if (const auto* favorite = std::get_if<Drop::Favorite>(&target.target)) {
    if (!node->isTab() || favorite->before == id) return;
  }
  if (const auto* top = std::get_if<Drop::TodayTop>(&target.target); top && !spaceAt(top->space)) return;
  if (const auto* end = std::get_if<Drop::PinnedEnd>(&target.target); end && !spaceAt(end->space)) return;
  if (near) {
    // A target that cannot be found sends the node to the top of Today.
    const std::size_t around = containersAround(*near) + (std::holds_alternative<Drop::Into>(target.target) ? 1 : 0);
    if (around + tree::containerHeight(*node) > tree::maxFolderDepth) return refusedTooDeep();
  }

  // Taken out of copies: the favorites first, then each Space.
  auto favorites = layout().favoritesByProfile;
  std::vector<Space> spaces = layout().spaces;
  std::optional<Node> taken;
  for (auto& [profile, list] : favorites) {
    if ((taken = removeAny(id, list))) break;
  }
  for (auto it = spaces.begin(); !taken && it != spaces.end(); ++it) {
    taken = removeAny(id, it->pinned);
    if (!taken) taken = removeAny(id, it->today);
  }
  if (!taken) return;

  // Placed on the copies.
  bool placed = false;
  bool unfold = false;
  if (const auto* top = std::get_if<Drop::TodayTop>(&target.target)) {
    auto& today = spaces[static_cast<std::size_t>(top->space)].today;
    today.insert(today.begin(), std::move(*taken));
    placed = true;
  } else if (const auto* end = std::get_if<Drop::PinnedEnd>(&target.target)) {
    spaces[static_cast<std::size_t>(end->space)].pinned.push_back(std::move(*taken));
    placed = true;
  } else if (const auto* favorite = std::get_if<Drop::Favorite>(&target.target)) {
    auto& list = favorites[currentProfile()];
    auto at = favorite->before ? std::ranges::find(list, *favorite->before, &Node::id) : list.end();
    list.insert(at, std::move(*taken));
    placed = true;
  } else if (std::holds_alternative<Drop::Into>(target.target)) {
    for (auto& space : spaces) {
      placed = append(*taken, *near, space.pinned) || append(*taken, *near, space.today);
      if (placed) break;
    }
    unfold = placed;
  } else {
    for (auto& space : spaces) {
      placed = insert(*taken, *near, offset, space.pinned) || insert(*taken, *near, offset, space.today);
      if (placed) break;
    }
  }
  if (!placed) {
    // The target vanished, or `into` named no folder: the top of the current
    // Space's Today list. Without a Space to take it the move is dropped
    // whole rather than losing the node.
    if (spaces.empty() || spaceIndex() < 0) return;
    std::size_t index = std::min(spaces.size() - 1, static_cast<std::size_t>(spaceIndex()));
    spaces[index].today.insert(spaces[index].today.begin(), std::move(*taken));
  }

  if (unfold) data_->editCollapsed([&](std::set<std::string>& folded) { folded.erase(*near); });
  data_->editLayout([&](ArcLayout& layout) { layout.favoritesByProfile = std::move(favorites); });
  data_->editLayout([&](ArcLayout& layout) { layout.spaces = std::move(spaces); });
}

std::size_t SidebarState::containersAround(const std::string& id) const {
  for (const Space& space : layout().spaces) {
    if (auto around = tree::containersAround(space.pinned, id)) return *around;
    if (auto around = tree::containersAround(space.today, id)) return *around;
  }
  return 0;
}

void SidebarState::refusedTooDeep() const {
  base::logLine("refused to nest folders and split views more than " + std::to_string(tree::maxFolderDepth) +
                " levels deep");
}

void SidebarState::beginDrag(const std::string& id) {
  setDragging(id);
  if (auto hook = onDragStart) hook(id);
}

bool SidebarState::canMerge(const std::string& dragged, const std::string& target) const {
  if (dragged == target) return false;
  const Node* moving = lookUp(dragged);
  if (!moving || !moving->isTab() || isFavorite(dragged, layout())) return false;
  const Node* onto = lookUp(target);
  if (!onto || onto->isFolder()) return false;
  std::string key = onto->isSplit() && !onto->children.empty() ? onto->children.front().id : target;
  std::optional<std::vector<Node>> peers = splitPeers(key);
  // A plain tab: a new split of two, one level deeper than the tab is now.
  if (!peers) return containersAround(target) + 1 <= tree::maxFolderDepth;
  if (std::ranges::find(*peers, dragged, &Node::id) != peers->end()) return false;
  return peers->size() < maxSplitTabs;
}

void SidebarState::merge(const std::string& draggedArgument, const std::string& targetArgument) {
  const std::string dragged = draggedArgument;
  const std::string target = targetArgument;
  if (!canMerge(dragged, target)) return;
  const Node* onto = lookUp(target);
  if (!onto) return;
  std::string anchor = onto->isSplit() && !onto->children.empty() ? onto->children.front().id : target;
  undoable([&] { makeSplit(anchor, dragged, JoinAt::end); });
  activate(dragged);
}

}  // namespace sidebar
