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

NodeIndex::NodeIndex(const ArcLayout& layout) : top_(layout.spaces.size()) {
  for (const auto& [profile, favorites] : layout.favoritesByProfile) add(favorites, -1, List::favorites, false);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    add(layout.spaces[i].pinned, static_cast<int>(i), List::pinned, true);
    add(layout.spaces[i].today, static_cast<int>(i), List::today, true);
  }
}

std::vector<NodeIndex::Entry*>& NodeIndex::slots(int space, List which) {
  return top_.at(static_cast<std::size_t>(space))[which == List::today ? 1 : 0];
}

// A split's direct children count for `splitHolding` when the split is
// reached, before anything inside it: the order of a depth-first search for
// the split. Favorites never count as Space places or splits.
void NodeIndex::add(const std::vector<Node>& nodes, int space, List list, bool top) {
  for (const auto& node : nodes) {
    Entry& entry = entries_[node.id];
    if (top) slots(space, list).push_back(&entry);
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
    add(node.children, space, list, false);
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
  std::vector<Entry*>& top = slots(space, which);
  top.clear();
  if (!refresh(list, space, which, nullptr, &top)) return false;
  for (const auto& id : before_) {
    auto place = entries_.find(id);
    if (place != entries_.end() && place->second.stamp != stamp_) entries_.erase(place);
  }
  return true;
}

bool NodeIndex::refresh(const std::vector<Node>& nodes, int space, List list, const Node* split,
                        std::vector<Entry*>* top) {
  for (const auto& node : nodes) {
    auto [place, added] = entries_.try_emplace(node.id);
    Entry& entry = place->second;
    if (!added && (entry.stamp == stamp_ || entry.space != space || entry.list != list)) {
      return false;  // now in two places
    }
    entry = Entry{.node = &node, .split = split, .space = space, .today = list == List::today ? space : -1,
                  .list = list, .stamp = stamp_};
    if (top) top->push_back(&entry);
    if (!refresh(node.children, space, list, node.isSplit() ? &node : nullptr, nullptr)) return false;
  }
  return true;
}

bool NodeIndex::addNew(std::span<const Node> nodes, int space, List which, const Node* split) {
  for (const auto& node : nodes) {
    auto [place, isNew] = entries_.try_emplace(node.id);
    if (!isNew) return false;  // now in two places
    place->second = Entry{.node = &node, .split = split, .space = space,
                          .today = which == List::today ? space : -1, .list = which};
    if (!addNew(node.children, space, which, node.isSplit() ? &node : nullptr)) return false;
  }
  return true;
}

bool NodeIndex::repointChildren(const Node& node) {
  for (const auto& child : node.children) {
    auto place = entries_.find(child.id);
    if (place == entries_.end()) return false;
    place->second.node = &child;
    place->second.split = node.isSplit() ? &node : nullptr;
    if (!repointChildren(child)) return false;
  }
  return true;
}

void NodeIndex::repoint(std::vector<Entry*>& top, const std::vector<Node>& list, std::size_t i) {
  const Node& node = list[i];
  top[i]->node = &node;
  if (!node.isSplit()) return;
  for (const auto& child : node.children) {
    auto place = entries_.find(child.id);
    if (place != entries_.end()) place->second.split = &node;
  }
}

// With every id in one place, the ids that left belong to this list alone,
// and a node that came in must be new to the whole layout. A split that
// stayed at the place may have lost a child, so its children are pointed
// again.
bool NodeIndex::patch(int space, List which, const std::vector<Node>& list, const Place& place) {
  if (!unique_) return false;
  std::vector<Entry*>& top = slots(space, which);
  const Entry* atPlace = place.at < top.size() ? top[place.at] : nullptr;
  bool placeLeft = false;
  for (const auto& id : place.gone) {
    auto gone = entries_.find(id);
    if (gone == entries_.end()) return false;
    placeLeft = placeLeft || &gone->second == atPlace;
    entries_.erase(gone);
  }
  if (list.size() + 1 == top.size()) {
    if (!placeLeft) return false;
    top.erase(top.begin() + static_cast<std::ptrdiff_t>(place.at));
  } else if (list.size() == top.size() + 1) {
    if (place.at >= list.size()) return false;
    const Node& node = list[place.at];
    if (!addNew(std::span<const Node>(&node, 1), space, which, nullptr)) return false;
    top.insert(top.begin() + static_cast<std::ptrdiff_t>(place.at), &entries_.find(node.id)->second);
  } else if (list.size() == top.size()) {
    if (place.at >= list.size()) return false;
    const Node& node = list[place.at];
    auto held = entries_.find(node.id);
    if (held == entries_.end() || top[place.at] != &held->second) return false;
    if (!repointChildren(node)) return false;
  } else {
    return false;
  }
  // The nodes from the place on moved; all of them when the list's storage
  // moved.
  std::size_t from = !top.empty() && top[0]->node == list.data() ? place.at : 0;
  for (std::size_t i = from; i < list.size(); ++i) repoint(top, list, i);
  return true;
}

}  // namespace sidebar
