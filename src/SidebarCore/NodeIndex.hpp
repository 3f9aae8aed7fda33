#pragma once

// Where each id stands in a layout, so that looking a node up does not walk
// the whole tree. Built in one walk that visits nodes in the order the
// queries search them and keeps the first place of each id, so every answer
// equals the one a full search would give. Holds pointers into the layout it
// was built from: valid only until that layout changes. SidebarData rebuilds
// it after a write, or patches it when a write changed one Space list only;
// a node inserted at the top of a list costs the same at any length.

#include <array>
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
  enum class List { favorites, pinned, today };

  explicit NodeIndex(const ArcLayout& layout);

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
  struct Entry;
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
    std::vector<Entry*> top;
    Entry*& slot(std::size_t i) { return top[top.size() - 1 - i]; }
  };
  // Where a node stands: a top-level node of a Space list by its anchor and
  // label; anything else by its address, which moving top-level nodes leaves
  // alone (their children's storage does not move with them).
  struct Where {
    const Node* node = nullptr;
    const Anchor* anchor = nullptr;
    std::int64_t label = 0;
    explicit operator bool() const { return node || anchor; }
  };
  struct Entry {
    Where place;                  // the first place
    Where split;                  // the first split holding it directly
    int space = -1;               // the first Space holding it
    int today = -1;               // the first Space whose today list holds it
    List list = List::favorites;  // the list of the first place
    std::uint64_t stamp = 0;      // the last patch that met it
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

  static const Node* at(const Where& where) {
    if (!where.anchor) return where.node;
    return where.anchor->list->data() + (where.label - where.anchor->base);
  }
  Where topWhere(const Anchor& anchor, std::size_t i) const {
    return Where{.anchor = &anchor, .label = anchor.base + static_cast<std::int64_t>(i)};
  }
  const Entry* entry(std::string_view id) const;
  void add(const NodeList& nodes, int space, List list, Anchor* anchor);
  bool refresh(const NodeList& nodes, int space, List list, Where split, Anchor* anchor);
  // Entries for nodes whose ids the index does not hold yet; false when one
  // holds an id already.
  bool addNew(std::span<const Node> nodes, int space, List which, Where split, Anchor* anchor,
              std::size_t first);
  // Points the entries of everything inside the node at where it stands now.
  bool repointChildren(const Node& node, Where where);
  Anchor& anchor(int space, List which);
  // Moves the label of the top-level entry at `i` by `by`, and the split
  // place of its panes with it.
  bool shift(Anchor& anchor, std::size_t i, std::int64_t by);

  Map entries_;
  bool unique_ = true;
  std::uint64_t stamp_ = 0;
  std::vector<std::string> before_;  // kept between patches for its capacity
  // Per Space: its pinned and today lists. Sized once, so entries may point
  // at them; entries of an unordered map keep their addresses while others
  // come and go.
  std::vector<std::array<Anchor, 2>> anchors_;
};

}  // namespace sidebar
