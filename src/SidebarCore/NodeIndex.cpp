#include "SidebarCore/NodeIndex.hpp"

namespace sidebar {

namespace {

void collectIds(const std::vector<Node>& nodes, std::vector<std::string>& ids, std::size_t& count) {
  for (const auto& node : nodes) {
    if (count < ids.size()) {
      ids[count].assign(node.id);  // reuses the string's storage
    } else {
      ids.push_back(node.id);
    }
    ++count;
    collectIds(node.children, ids, count);
  }
}

}  // namespace

NodeIndex::NodeIndex(const ArcLayout& layout) {
  for (const auto& [profile, favorites] : layout.favoritesByProfile) add(favorites, -1, List::favorites);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    add(layout.spaces[i].pinned, static_cast<int>(i), List::pinned);
    add(layout.spaces[i].today, static_cast<int>(i), List::today);
  }
}

// A split's direct children count for `splitHolding` when the split is
// reached, before anything inside it: the order of a depth-first search for
// the split. Favorites never count as Space places or splits.
void NodeIndex::add(const std::vector<Node>& nodes, int space, List list) {
  for (const auto& node : nodes) {
    Entry& entry = entries_[node.id];
    if (!entry.node) {
      entry.node = &node;
      entry.list = list;
    } else {
      unique_ = false;
    }
    if (space >= 0) {
      if (entry.space < 0) entry.space = space;
      if (list == List::today && entry.today < 0) entry.today = space;
      if (node.isSplit()) {
        for (const auto& child : node.children) {
          Entry& held = entries_[child.id];
          if (!held.split) held.split = &node;
        }
      }
    }
    add(node.children, space, list);
  }
}

const NodeIndex::Entry* NodeIndex::entry(std::string_view id) const {
  auto place = entries_.find(id);
  return place == entries_.end() ? nullptr : &place->second;
}

const Node* NodeIndex::find(std::string_view id) const {
  const Entry* found = entry(id);
  return found ? found->node : nullptr;
}

std::optional<int> NodeIndex::spaceContaining(std::string_view id) const {
  const Entry* found = entry(id);
  if (!found || found->space < 0) return std::nullopt;
  return found->space;
}

std::optional<int> NodeIndex::todayHolder(std::string_view id) const {
  const Entry* found = entry(id);
  if (!found || found->today < 0) return std::nullopt;
  return found->today;
}

const Node* NodeIndex::splitHolding(std::string_view id) const {
  const Entry* found = entry(id);
  return found ? found->split : nullptr;
}

bool NodeIndex::beginRelist(const std::vector<Node>& list) {
  if (!unique_) return false;
  std::size_t count = 0;
  collectIds(list, before_, count);
  before_.resize(count);
  return true;
}

// With every id in one place, an entry of this list belongs to this list
// alone: it is refreshed where the node stands now, made for a new node, and
// dropped when its node left the list.
bool NodeIndex::endRelist(int space, List which, const std::vector<Node>& list) {
  ++stamp_;
  if (!refresh(list, space, which, nullptr)) return false;
  for (const auto& id : before_) {
    auto place = entries_.find(id);
    if (place != entries_.end() && place->second.stamp != stamp_) entries_.erase(place);
  }
  return true;
}

bool NodeIndex::refresh(const std::vector<Node>& nodes, int space, List list, const Node* split) {
  for (const auto& node : nodes) {
    auto [place, added] = entries_.try_emplace(node.id);
    Entry& entry = place->second;
    if (!added && (entry.stamp == stamp_ || entry.space != space || entry.list != list)) {
      return false;  // now in two places
    }
    entry = Entry{.node = &node, .split = split, .space = space, .today = list == List::today ? space : -1,
                  .list = list, .stamp = stamp_};
    if (!refresh(node.children, space, list, node.isSplit() ? &node : nullptr)) return false;
  }
  return true;
}

}  // namespace sidebar
