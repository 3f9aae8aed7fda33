#pragma once

// Where each id stands in a layout, so that looking a node up does not walk
// the whole tree. Built in one walk that visits nodes in the order the
// queries search them and keeps the first place of each id, so every answer
// equals the one a full search would give. Holds pointers into the layout it
// was built from: valid only until that layout changes. SidebarData rebuilds
// it after a write, or patches it when a write changed one Space list only;
// a node inserted at the top of a list costs the same at any length.

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SidebarCore/ArcLayout.hpp"

namespace sidebar {

class NodeIndex {
 public:
  // The lists of a layout: a profile's favorites, a Space's pinned and today.
  enum class List : std::uint8_t { favorites, pinned, today };

  // `hash` hashes ids for the table; tests give one that makes ids collide.
  explicit NodeIndex(const ArcLayout& layout, std::uint32_t (*hash)(std::string_view) = nullptr);

  // The first node with the id: all favorites lists (by profile key), then
  // each Space's pinned and today lists, depth first.
  const Node* find(std::string_view id) const;
  // Index of the first Space whose pinned or today list holds the id.
  std::optional<int> spaceContaining(std::string_view id) const;
  // Index of the first Space whose today list holds the id.
  std::optional<int> todayHolder(std::string_view id) const;
  // The first split, in Space order, that holds the id as a direct child.
  const Node* splitHolding(std::string_view id) const;
  // The answers of `find`, `spaceContaining` and `todayHolder` in one
  // look-up, for the paths that ask all of them for each browser report.
  struct Found {
    const Node* node = nullptr;
    std::optional<int> space;
    std::optional<int> today;
  };
  Found locate(std::string_view id) const;
  // Whether no id stands in two places of the layout.
  bool unique() const { return unique_; }

  // Patching after a change of one Space list in place (nothing else of the
  // layout changed): `beginRelist` notes the ids the list holds before the
  // change, `endRelist` brings the index up to date with the list as it is
  // after it. Either returns false when the index cannot be patched (an id
  // stands in two places); the index must then be dropped.
  bool beginRelist(const NodeList& list);
  bool endRelist(int space, List which, const NodeList& list);

  // Patching after a change of one Space list at one top-level place only:
  // a node inserted there, a node taken out from there, or a tab taken out
  // of the split there. `gone` names the ids that left the list. Costs the
  // nodes that left or came; a node taken out also costs a label per
  // top-level node on the shorter side of it, never a look-up of every id of
  // the list. False when the index cannot be
  // patched; it must then be dropped.
  struct Place {
    std::size_t at = 0;
    std::vector<std::string> gone;
  };
  bool patch(int space, List which, const NodeList& list, const Place& place);

 private:
  // An entry by its number in `entries_`; numbers stay while others come
  // and go, and a freed number is given to the next new entry.
  using Ref = std::uint32_t;
  static constexpr Ref noRef = UINT32_MAX;
  struct Anchor;
  // One Space list as the index sees it. A top-level node of the list is
  // known by a label, and stands at `label - base`: a node that comes in at
  // the top lowers `base` and takes the new lowest label, so no other label
  // changes, and one taken out moves the labels of the shorter side only.
  // Resolving through the list itself also keeps labels right when the
  // list's storage moves.
  struct Anchor {
    const NodeList* list = nullptr;
    std::int64_t base = 0;
    // The top-level entries from the bottom of the list up, so that the
    // top, where nodes come in, is the end.
    std::vector<Ref> top;
    Ref& slot(std::size_t i) { return top[top.size() - 1 - i]; }
  };
  // Where a node stands: a top-level node of a Space list by its anchor and
  // label; anything else by its address, which moving top-level nodes leaves
  // alone (their children's storage does not move with them).
  struct Where {
    static constexpr std::int64_t byAddress = INT64_MIN;
    const void* at = nullptr;  // the node, or the anchor of a top-level node
    std::int64_t label = byAddress;
    explicit operator bool() const { return at != nullptr; }
  };
  // The index keeps no copy of any id: an entry is found by the hash of its
  // id and told apart from others of the same hash by the id of the node it
  // points at, so a renamed or removed node can leave nothing dangling.
  struct Entry {
    Where place;                  // the first place
    std::int32_t space = -1;      // the first Space holding it
    std::int32_t today = -1;      // the first Space whose today list holds it
    std::uint32_t stamp = 0;      // the last relist that met it
    List list = List::favorites;  // the list of the first place
    bool live = false;            // false while its number is free
    bool held = false;            // whether `splits_` has its split
  };
  // The table: entry numbers by the hash of their ids, probed linearly.
  struct Slot {
    Ref ref = noRef;
    std::uint32_t hash = 0;
  };
  static constexpr Ref removedRef = UINT32_MAX - 1;

  static const Node* at(const Where& where) {
    if (where.label == Where::byAddress) return static_cast<const Node*>(where.at);
    const auto* anchor = static_cast<const Anchor*>(where.at);
    return anchor->list->data() + (where.label - anchor->base);
  }
  static Where addressOf(const Node& node) { return Where{.at = &node}; }
  Where topWhere(const Anchor& anchor, std::size_t i) const {
    return Where{.at = &anchor, .label = anchor.base + static_cast<std::int64_t>(i)};
  }

  std::uint32_t hashOf(std::string_view id) const;
  std::size_t home(std::uint32_t hash) const;
  // Calls fn(ref) for each entry whose id has the hash, until fn says true;
  // that entry's number, or noRef.
  template <class Fn>
  Ref scan(std::uint32_t hash, Fn&& fn) const;
  // The entry of the node with the id, told apart through the nodes; for an
  // index that matches its layout.
  Ref lookup(std::string_view id) const;
  // The one entry of the Space list with the id's hash, without looking at
  // any node (the list has changed under the index): noRef when there is
  // none or more than one.
  Ref ownEntry(std::string_view id, int space, List which) const;
  Ref create(std::uint32_t hash);
  void erase(Ref ref, std::uint32_t hash);
  void insertSlot(Ref ref, std::uint32_t hash);
  void rehash(std::size_t slots);
  void setSplit(Ref ref, Where split);
  Where splitOf(Ref ref) const;
  bool ownedBy(const Entry& entry, int space, List which) const {
    return entry.space == space && entry.list == which;
  }

  void add(const NodeList& nodes, int space, List list, Anchor* anchor);
  void addSplits(const NodeList& nodes, Anchor* anchor);
  std::size_t countNodes(const NodeList& nodes) const;
  bool refresh(const NodeList& nodes, int space, List list, Where split, Anchor* anchor);
  // Entries for nodes whose ids the index does not hold yet; false when one
  // holds an id already.
  bool addNew(std::span<const Node> nodes, int space, List which, Where split, Anchor* anchor,
              std::size_t first);
  // Points the entries of everything inside the node at where it stands now.
  bool repointChildren(const Node& node, Where where, int space, List which);
  Anchor& anchor(int space, List which);
  // Moves the label of the top-level entry at `i` by `by`, and the split
  // place of its panes with it.
  bool shift(Anchor& anchor, std::size_t i, std::int64_t by, int space, List which);

  std::uint32_t (*hash_)(std::string_view);
  std::vector<Entry> entries_;
  std::vector<Ref> free_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;  // slots holding an entry or a removal mark
  // The first split holding an id directly, for the few entries that have
  // one.
  std::unordered_map<Ref, Where> splits_;
  bool unique_ = true;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> before_;  // kept between relists for its capacity
  // Per Space: its pinned and today lists. Sized once, so entries may point
  // at them.
  std::vector<std::array<Anchor, 2>> anchors_;
};

}  // namespace sidebar
