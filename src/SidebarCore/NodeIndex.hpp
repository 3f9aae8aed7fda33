#pragma once

// Where each id stands in a layout, so that looking a node up does not walk
// the whole tree. Built in one walk that visits nodes in the order the
// queries search them and keeps the first place of each id, so every answer
// equals the one a full search would give. Holds pointers into the layout it
// was built from: valid only until that layout changes. SidebarData rebuilds
// it after a write, or patches it when a write changed one Space list only.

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
  // Whether no id stands in two places of the layout.
  bool unique() const { return unique_; }

  // Patching after a change of one Space list in place (nothing else of the
  // layout changed): `beginRelist` notes the ids the list holds before the
  // change, `endRelist` brings the index up to date with the list as it is
  // after it. Either returns false when the index cannot be patched (an id
  // stands in two places); the index must then be dropped.
  bool beginRelist(const std::vector<Node>& list);
  bool endRelist(int space, List which, const std::vector<Node>& list);

 private:
  struct Entry {
    const Node* node = nullptr;   // the first place
    const Node* split = nullptr;  // the first split holding it directly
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

  const Entry* entry(std::string_view id) const;
  void add(const std::vector<Node>& nodes, int space, List list);
  bool refresh(const std::vector<Node>& nodes, int space, List list, const Node* split);

  Map entries_;
  bool unique_ = true;
  std::uint64_t stamp_ = 0;
  std::vector<std::string> before_;  // kept between patches for its capacity
};

}  // namespace sidebar
