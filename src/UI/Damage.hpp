#pragma once

// What a window showed at its last paint, node by node, so that the next
// paint draws again only the part whose pixels can differ: where a node
// came, went, moved, changed its look or draws otherwise than it did.
//
// A node is known across builds by its serial: a node kept from the earlier
// build is the same node, and a node built anew that draws as the one shown
// did at the same place (same path, same kind; Node::drawsAlike) takes its
// place. Where a node's ink cannot be told (Node::ownInk answers none, or it
// is drawn turned or scaled), a change there repaints the whole window, as
// does the first paint.
//
// Main thread only, like the host that holds it.

#include <cstdint>
#include <optional>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Node.hpp"

namespace ui {

class Damage {
 public:
  // After a build: `now` is the new tree; `before` the earlier one, still
  // whole but for the nodes `now` kept from it (null when there was none).
  void rebuilt(const Node* before, const Node& now);

  // The part of a window of `size` to draw again to show `root`, in whole
  // pixels, empty when nothing changed; then records `root` as shown and
  // marks each of its nodes with its painted ink (Node::paintedInk). The
  // whole window the first time, after a new size, and after forget().
  base::Rect update(const Node& root, base::Size size);

  // The next update answers the whole window (the pixels were lost).
  void forget();

 private:
  struct Entry {
    std::uint64_t key = 0;
    std::uint64_t serial = 0;  // 0: gone, or drawing otherwise, since it was shown
    Look look;
    base::Point offset;  // the shift its ancestors draw it with
    std::optional<base::Rect> own;    // its own drawing, in window pixels; none: unknown
    std::optional<base::Rect> whole;  // its own and everything in it
    int escalate = -1;                // the node a change here repaints whole; -1: none
    bool alike = true;                // draws as it did without a build (not from the clock)
  };

  // Keys to entries, open addressing; -1 none, -2 ambiguous (two nodes at one key).
  class Index {
   public:
    void rebuild(const std::vector<Entry>& entries);
    int find(std::uint64_t key) const;

   private:
    std::vector<std::pair<std::uint64_t, int>> slots_;
    std::size_t mask_ = 0;
  };

  std::size_t walk(const Node& node, int chain, base::Point offset, bool unknown, int escalate,
                   std::vector<Entry>& out) const;

  std::vector<Entry> shown_;
  Index index_;
  base::Size size_;
  bool valid_ = false;
};

}  // namespace ui
