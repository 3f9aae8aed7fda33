#include "SidebarCore/NodeIndex.hpp"

#include <algorithm>

namespace sidebar {

namespace {

void collectIds(const NodeList& nodes, std::vector<std::string>& ids, std::size_t& count) {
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

NodeIndex::NodeIndex(const ArcLayout& layout) : anchors_(layout.spaces.size()) {
  for (const auto& [profile, favorites] : layout.favoritesByProfile) add(favorites, -1, List::favorites, nullptr);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    const int space = static_cast<int>(i);
    for (List which : {List::pinned, List::today}) {
      Anchor& list = anchor(space, which);
      list.list = which == List::today ? &layout.spaces[i].today : &layout.spaces[i].pinned;
      add(*list.list, space, which, &list);
      std::ranges::reverse(list.top);
    }
  }
}

NodeIndex::Anchor& NodeIndex::anchor(int space, List which) {
  return anchors_.at(static_cast<std::size_t>(space))[which == List::today ? 1 : 0];
}

// A split's direct children count for `splitHolding` when the split is
// reached, before anything inside it: the order of a depth-first search for
// the split. Favorites never count as Space places or splits.
void NodeIndex::add(const NodeList& nodes, int space, List list, Anchor* anchor) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    const Where where = anchor ? topWhere(*anchor, i) : Where{.node = &node};
    Entry& entry = entries_[node.id];
    if (anchor) anchor->top.push_back(&entry);
    if (!entry.place) {
      entry.place = where;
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
          if (!held.split) held.split = where;
        }
      }
    }
    add(node.children, space, list, nullptr);
  }
}

const NodeIndex::Entry* NodeIndex::entry(std::string_view id) const {
  auto place = entries_.find(id);
  return place == entries_.end() ? nullptr : &place->second;
}

const Node* NodeIndex::find(std::string_view id) const {
  const Entry* found = entry(id);
  return found ? at(found->place) : nullptr;
}

NodeIndex::Found NodeIndex::locate(std::string_view id) const {
  const Entry* found = entry(id);
  if (!found) return {};
  return Found{.node = at(found->place),
               .space = found->space < 0 ? std::nullopt : std::optional<int>(found->space),
               .today = found->today < 0 ? std::nullopt : std::optional<int>(found->today)};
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
  return found ? at(found->split) : nullptr;
}

bool NodeIndex::beginRelist(const NodeList& list) {
  if (!unique_) return false;
  std::size_t count = 0;
  collectIds(list, before_, count);
  before_.resize(count);
  return true;
}

// With every id in one place, an entry of this list belongs to this list
// alone: it is refreshed where the node stands now, made for a new node, and
// dropped when its node left the list.
bool NodeIndex::endRelist(int space, List which, const NodeList& list) {
  ++stamp_;
  Anchor& top = anchor(space, which);
  top.top.clear();
  top.base = 0;
  if (!refresh(list, space, which, Where{}, &top)) return false;
  std::ranges::reverse(top.top);
  for (const auto& id : before_) {
    auto place = entries_.find(id);
    if (place != entries_.end() && place->second.stamp != stamp_) entries_.erase(place);
  }
  return true;
}

bool NodeIndex::refresh(const NodeList& nodes, int space, List list, Where split, Anchor* anchor) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    auto [place, added] = entries_.try_emplace(node.id);
    Entry& entry = place->second;
    if (!added && (entry.stamp == stamp_ || entry.space != space || entry.list != list)) {
      return false;  // now in two places
    }
    const Where where = anchor ? topWhere(*anchor, i) : Where{.node = &node};
    entry = Entry{.place = where, .split = split, .space = space, .today = list == List::today ? space : -1,
                  .list = list, .stamp = stamp_};
    if (anchor) anchor->top.push_back(&entry);
    if (!refresh(node.children, space, list, node.isSplit() ? where : Where{}, nullptr)) return false;
  }
  return true;
}

bool NodeIndex::addNew(std::span<const Node> nodes, int space, List which, Where split, Anchor* anchor,
                       std::size_t first) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    auto [place, isNew] = entries_.try_emplace(node.id);
    if (!isNew) return false;  // now in two places
    const Where where = anchor ? topWhere(*anchor, first + i) : Where{.node = &node};
    place->second = Entry{.place = where, .split = split, .space = space,
                          .today = which == List::today ? space : -1, .list = which};
    if (!addNew(node.children, space, which, node.isSplit() ? where : Where{}, nullptr, 0)) return false;
  }
  return true;
}

bool NodeIndex::repointChildren(const Node& node, Where where) {
  for (const auto& child : node.children) {
    auto place = entries_.find(child.id);
    if (place == entries_.end()) return false;
    place->second.place = Where{.node = &child};
    place->second.split = node.isSplit() ? where : Where{};
    if (!repointChildren(child, Where{.node = &child})) return false;
  }
  return true;
}

// The panes of a top-level split know it by its label too.
bool NodeIndex::shift(Anchor& list, std::size_t i, std::int64_t by) {
  Entry& moved = *list.slot(i);
  moved.place.label += by;
  const Node& node = *at(moved.place);
  if (!node.isSplit()) return true;
  for (const auto& child : node.children) {
    auto place = entries_.find(child.id);
    if (place == entries_.end()) return false;
    place->second.split = moved.place;
  }
  return true;
}

// With every id in one place, the ids that left belong to this list alone,
// and a node that came in must be new to the whole layout. A split that
// stayed at the place may have lost a child, so its children are pointed
// again. Of the nodes on either side of the place, those on the shorter
// side take new labels; a node that comes in at the top moves no label.
bool NodeIndex::patch(int space, List which, const NodeList& list, const Place& place) {
  if (!unique_) return false;
  Anchor& top = anchor(space, which);
  const std::size_t size = top.top.size();
  const std::size_t at = place.at;
  const Entry* atPlace = at < size ? top.slot(at) : nullptr;
  bool placeLeft = false;
  for (const auto& id : place.gone) {
    auto gone = entries_.find(id);
    if (gone == entries_.end()) return false;
    placeLeft = placeLeft || &gone->second == atPlace;
    entries_.erase(gone);
  }
  if (list.size() + 1 == size) {
    if (!placeLeft) return false;
    top.top.erase(top.top.end() - 1 - static_cast<std::ptrdiff_t>(at));
    if (at <= list.size() - at) {
      ++top.base;  // everything moves up one place, but what stood above it stays
      for (std::size_t i = 0; i < at; ++i) {
        if (!shift(top, i, 1)) return false;
      }
    } else {
      for (std::size_t i = at; i < list.size(); ++i) {
        if (!shift(top, i, -1)) return false;
      }
    }
  } else if (list.size() == size + 1) {
    if (at >= list.size()) return false;
    if (at <= size - at) {
      --top.base;  // everything moves down one place, but what stands above it stays
      for (std::size_t i = 0; i < at; ++i) {
        if (!shift(top, i, -1)) return false;
      }
    } else {
      for (std::size_t i = at; i < size; ++i) {
        if (!shift(top, i, 1)) return false;
      }
    }
    const Node& node = list[at];
    if (!addNew(std::span<const Node>(&node, 1), space, which, Where{}, &top, at)) return false;
    top.top.insert(top.top.end() - static_cast<std::ptrdiff_t>(at), &entries_.find(node.id)->second);
  } else if (list.size() == size) {
    if (at >= list.size()) return false;
    const Node& node = list[at];
    auto held = entries_.find(node.id);
    if (held == entries_.end() || top.slot(at) != &held->second) return false;
    if (!repointChildren(node, held->second.place)) return false;
  } else {
    return false;
  }
  return true;
}

}  // namespace sidebar
