#include "SidebarCore/NodeIndex.hpp"

#include <algorithm>
#include <bit>

namespace sidebar {

namespace {

std::uint32_t standardHash(std::string_view id) {
  const std::uint64_t hash = std::hash<std::string_view>{}(id);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void collectHashes(const NodeList& nodes, std::vector<std::uint32_t>& hashes,
                   std::uint32_t (*hash)(std::string_view)) {
  for (const auto& node : nodes) {
    hashes.push_back(hash(node.id));
    collectHashes(node.children, hashes, hash);
  }
}

// The table is grown before it is fuller than this (in eighths), removal
// marks counted.
constexpr std::size_t maxLoadEighths = 7;

}  // namespace

NodeIndex::NodeIndex(const ArcLayout& layout, std::uint32_t (*hash)(std::string_view))
    : hash_(hash ? hash : standardHash), anchors_(layout.spaces.size()) {
  // Sized once for the whole layout: no entry is moved and no slot probed
  // twice while it is built, and nothing is left over from growing.
  std::size_t count = 0;
  for (const auto& [profile, favorites] : layout.favoritesByProfile) count += countNodes(favorites);
  for (const auto& space : layout.spaces) count += countNodes(space.pinned) + countNodes(space.today);
  entries_.reserve(count);
  rehash(std::bit_ceil(std::max<std::size_t>(16, count * 8 / maxLoadEighths + 1)));

  for (const auto& [profile, favorites] : layout.favoritesByProfile) add(favorites, -1, List::favorites, nullptr);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    const int space = static_cast<int>(i);
    for (List which : {List::pinned, List::today}) {
      Anchor& list = anchor(space, which);
      list.list = which == List::today ? &layout.spaces[i].today : &layout.spaces[i].pinned;
      list.top.reserve(list.list->size());
      add(*list.list, space, which, &list);
      std::ranges::reverse(list.top);
    }
  }
  // Every entry has its place now, so the splits' children are told apart
  // by their nodes.
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    for (List which : {List::pinned, List::today}) {
      Anchor& list = anchor(static_cast<int>(i), which);
      addSplits(*list.list, &list);
    }
  }
}

std::size_t NodeIndex::countNodes(const NodeList& nodes) const {
  std::size_t count = nodes.size();
  for (const auto& node : nodes) count += countNodes(node.children);
  return count;
}

NodeIndex::Anchor& NodeIndex::anchor(int space, List which) {
  return anchors_.at(static_cast<std::size_t>(space))[which == List::today ? 1 : 0];
}

std::uint32_t NodeIndex::hashOf(std::string_view id) const { return hash_(id); }

std::size_t NodeIndex::home(std::uint32_t hash) const {
  // Spread by a multiplication, so that a weak hash's low bits do not
  // crowd one end of the table.
  return static_cast<std::size_t>((std::uint64_t{hash} * 0x9E3779B97F4A7C15ULL) >> 20) & (slots_.size() - 1);
}

template <class Fn>
NodeIndex::Ref NodeIndex::scan(std::uint32_t hash, Fn&& fn) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(hash);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.ref == noRef) return noRef;
    if (slot.ref != removedRef && slot.hash == hash && fn(slot.ref)) return slot.ref;
  }
}

NodeIndex::Ref NodeIndex::lookup(std::string_view id) const {
  return scan(hashOf(id), [&](Ref ref) { return at(entries_[ref].place)->id == id; });
}

NodeIndex::Ref NodeIndex::ownEntry(std::string_view id, int space, List which) const {
  Ref found = noRef;
  int count = 0;
  scan(hashOf(id), [&](Ref ref) {
    if (!ownedBy(entries_[ref], space, which)) return false;
    found = ref;
    return ++count > 1;
  });
  return count == 1 ? found : noRef;
}

NodeIndex::Ref NodeIndex::create(std::uint32_t hash) {
  Ref ref;
  if (!free_.empty()) {
    ref = free_.back();
    free_.pop_back();
    entries_[ref] = Entry{};
  } else {
    ref = static_cast<Ref>(entries_.size());
    entries_.emplace_back();
  }
  entries_[ref].live = true;
  insertSlot(ref, hash);
  return ref;
}

void NodeIndex::insertSlot(Ref ref, std::uint32_t hash) {
  if ((used_ + 1) * 8 > slots_.size() * maxLoadEighths) {
    const std::size_t live = entries_.size() - free_.size();
    // Doubled when entries fill it; the same size when removal marks do.
    rehash((live + 1) * 8 > slots_.size() * maxLoadEighths / 2 ? slots_.size() * 2 : slots_.size());
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(hash);
  while (slots_[i].ref != noRef && slots_[i].ref != removedRef) i = (i + 1) & mask;
  if (slots_[i].ref == noRef) ++used_;
  slots_[i] = Slot{ref, hash};
}

void NodeIndex::rehash(std::size_t size) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
  used_ = 0;
  const std::size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (slot.ref == noRef || slot.ref == removedRef) continue;
    std::size_t i = home(slot.hash);
    while (slots_[i].ref != noRef) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
  }
}

void NodeIndex::erase(Ref ref, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(hash); slots_[i].ref != noRef; i = (i + 1) & mask) {
    if (slots_[i].ref == ref) {
      slots_[i].ref = removedRef;
      break;
    }
  }
  if (entries_[ref].held) splits_.erase(ref);
  entries_[ref] = Entry{};
  free_.push_back(ref);
}

void NodeIndex::setSplit(Ref ref, Where split) {
  Entry& entry = entries_[ref];
  if (split) {
    splits_[ref] = split;
    entry.held = true;
  } else if (entry.held) {
    splits_.erase(ref);
    entry.held = false;
  }
}

NodeIndex::Where NodeIndex::splitOf(Ref ref) const {
  if (!entries_[ref].held) return {};
  return splits_.find(ref)->second;
}

void NodeIndex::add(const NodeList& nodes, int space, List list, Anchor* anchor) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    const Where where = anchor ? topWhere(*anchor, i) : addressOf(node);
    Ref ref = lookup(node.id);
    if (ref == noRef) {
      ref = create(hashOf(node.id));
      entries_[ref].place = where;
      entries_[ref].list = list;
    } else {
      unique_ = false;
    }
    if (anchor) anchor->top.push_back(ref);
    Entry& entry = entries_[ref];
    if (space >= 0) {
      if (entry.space < 0) entry.space = space;
      if (list == List::today && entry.today < 0) entry.today = space;
    }
    add(node.children, space, list, nullptr);
  }
}

// A split's direct children count for `splitHolding` when the split is
// reached, before anything inside it: the order of a depth-first search for
// the split. Favorites never count as splits.
void NodeIndex::addSplits(const NodeList& nodes, Anchor* anchor) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (node.isSplit()) {
      const Where where = anchor ? topWhere(*anchor, i) : addressOf(node);
      for (const auto& child : node.children) {
        const Ref held = lookup(child.id);
        if (!entries_[held].held) setSplit(held, where);
      }
    }
    addSplits(node.children, nullptr);
  }
}

const Node* NodeIndex::find(std::string_view id) const {
  const Ref ref = lookup(id);
  return ref == noRef ? nullptr : at(entries_[ref].place);
}

NodeIndex::Found NodeIndex::locate(std::string_view id) const {
  const Ref ref = lookup(id);
  if (ref == noRef) return {};
  const Entry& found = entries_[ref];
  return Found{.node = at(found.place),
               .space = found.space < 0 ? std::nullopt : std::optional<int>(found.space),
               .today = found.today < 0 ? std::nullopt : std::optional<int>(found.today)};
}

std::optional<int> NodeIndex::spaceContaining(std::string_view id) const {
  const Ref ref = lookup(id);
  if (ref == noRef || entries_[ref].space < 0) return std::nullopt;
  return entries_[ref].space;
}

std::optional<int> NodeIndex::todayHolder(std::string_view id) const {
  const Ref ref = lookup(id);
  if (ref == noRef || entries_[ref].today < 0) return std::nullopt;
  return entries_[ref].today;
}

const Node* NodeIndex::splitHolding(std::string_view id) const {
  const Ref ref = lookup(id);
  if (ref == noRef) return nullptr;
  const Where split = splitOf(ref);
  return split ? at(split) : nullptr;
}

bool NodeIndex::beginRelist(const NodeList& list) {
  if (!unique_) return false;
  before_.clear();
  collectHashes(list, before_, hash_);
  return true;
}

// With every id in one place, an entry of this list belongs to this list
// alone: it is refreshed where the node stands now, made for a new node, and
// dropped when its node left the list. The entries of the list are not
// trusted to point at live nodes until refreshed, so one not yet refreshed
// is never told apart by its node: any such entry of the id's hash serves
// (a node of the same hash that stayed then takes another).
bool NodeIndex::endRelist(int space, List which, const NodeList& list) {
  // Stamps start again from a fresh index rather than wrap.
  if (++stamp_ == 0) return false;
  Anchor& top = anchor(space, which);
  top.top.clear();
  top.base = 0;
  if (!refresh(list, space, which, Where{}, &top)) return false;
  std::ranges::reverse(top.top);
  for (const std::uint32_t hash : before_) {
    Ref gone;
    while ((gone = scan(hash, [&](Ref ref) {
              const Entry& entry = entries_[ref];
              return ownedBy(entry, space, which) && entry.stamp != stamp_;
            })) != noRef) {
      erase(gone, hash);
    }
  }
  return true;
}

bool NodeIndex::refresh(const NodeList& nodes, int space, List list, Where split, Anchor* anchor) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    const std::uint32_t hash = hashOf(node.id);
    Ref stale = noRef;
    bool twice = false;
    scan(hash, [&](Ref ref) {
      const Entry& entry = entries_[ref];
      if (ownedBy(entry, space, list) && entry.stamp != stamp_) {
        if (stale == noRef) stale = ref;
        return false;
      }
      twice = at(entry.place)->id == node.id;  // refreshed already, or of another list
      return twice;
    });
    if (twice) return false;  // now in two places
    const Ref ref = stale != noRef ? stale : create(hash);
    const Where where = anchor ? topWhere(*anchor, i) : addressOf(node);
    entries_[ref] = Entry{.place = where, .space = space, .today = list == List::today ? space : -1,
                          .stamp = stamp_, .list = list, .live = true, .held = entries_[ref].held};
    setSplit(ref, split);
    if (anchor) anchor->top.push_back(ref);
    if (!refresh(node.children, space, list, node.isSplit() ? where : Where{}, nullptr)) return false;
  }
  return true;
}

bool NodeIndex::addNew(std::span<const Node> nodes, int space, List which, Where split, Anchor* anchor,
                       std::size_t first) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    const std::uint32_t hash = hashOf(node.id);
    // An entry of another list, or one made here, points at a live node; any
    // other of this list is taken for the same id, so the index is dropped.
    bool held = false;
    scan(hash, [&](Ref ref) {
      held = ownedBy(entries_[ref], space, which) || at(entries_[ref].place)->id == node.id;
      return held;
    });
    if (held) return false;  // now in two places
    const Ref ref = create(hash);
    const Where where = anchor ? topWhere(*anchor, first + i) : addressOf(node);
    entries_[ref] = Entry{.place = where, .space = space, .today = which == List::today ? space : -1,
                          .list = which, .live = true};
    setSplit(ref, split);
    if (!addNew(node.children, space, which, node.isSplit() ? where : Where{}, nullptr, 0)) return false;
  }
  return true;
}

bool NodeIndex::repointChildren(const Node& node, Where where, int space, List which) {
  for (const auto& child : node.children) {
    const Ref ref = ownEntry(child.id, space, which);
    if (ref == noRef) return false;
    entries_[ref].place = addressOf(child);
    setSplit(ref, node.isSplit() ? where : Where{});
    if (!repointChildren(child, addressOf(child), space, which)) return false;
  }
  return true;
}

// The panes of a top-level split know it by its label too.
bool NodeIndex::shift(Anchor& list, std::size_t i, std::int64_t by, int space, List which) {
  Entry& moved = entries_[list.slot(i)];
  moved.place.label += by;
  const Where place = moved.place;
  const Node& node = *at(place);
  if (!node.isSplit()) return true;
  for (const auto& child : node.children) {
    const Ref ref = ownEntry(child.id, space, which);
    if (ref == noRef) return false;
    setSplit(ref, place);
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
  const Ref atPlace = at < size ? top.slot(at) : noRef;
  bool placeLeft = false;
  for (const auto& id : place.gone) {
    const Ref gone = ownEntry(id, space, which);
    if (gone == noRef) return false;
    placeLeft = placeLeft || gone == atPlace;
    erase(gone, hashOf(id));
  }
  if (list.size() + 1 == size) {
    if (!placeLeft) return false;
    top.top.erase(top.top.end() - 1 - static_cast<std::ptrdiff_t>(at));
    if (at <= list.size() - at) {
      ++top.base;  // everything moves up one place, but what stood above it stays
      for (std::size_t i = 0; i < at; ++i) {
        if (!shift(top, i, 1, space, which)) return false;
      }
    } else {
      for (std::size_t i = at; i < list.size(); ++i) {
        if (!shift(top, i, -1, space, which)) return false;
      }
    }
  } else if (list.size() == size + 1) {
    if (at >= list.size()) return false;
    if (at <= size - at) {
      --top.base;  // everything moves down one place, but what stands above it stays
      for (std::size_t i = 0; i < at; ++i) {
        if (!shift(top, i, -1, space, which)) return false;
      }
    } else {
      for (std::size_t i = at; i < size; ++i) {
        if (!shift(top, i, 1, space, which)) return false;
      }
    }
    const Node& node = list[at];
    if (!addNew(std::span<const Node>(&node, 1), space, which, Where{}, &top, at)) return false;
    // Alone of its hash in the list, or addNew would have refused it.
    top.top.insert(top.top.end() - static_cast<std::ptrdiff_t>(at), ownEntry(node.id, space, which));
  } else if (list.size() == size) {
    if (at >= list.size()) return false;
    const Node& node = list[at];
    const Ref held = ownEntry(node.id, space, which);
    if (held == noRef || top.slot(at) != held) return false;
    if (!repointChildren(node, entries_[held].place, space, which)) return false;
  } else {
    return false;
  }
  return true;
}

}  // namespace sidebar
