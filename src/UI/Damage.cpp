#include "UI/Damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace ui {

namespace {

// A node's place: its path, its kind, and how deep it stands among the
// nodes of one view (a view's modifiers share its path). The kind counts by
// the address of its type's name, not a hash of the name (which would hash
// the name's text for every node of every paint): one type has one name in
// this program, and were it ever to have two, a node would only be taken
// for new and painted again.
std::uint64_t keyOf(const Node& node, int chain) {
  std::uint64_t h = node.pathHash();
  const auto kind = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(typeid(node).name()));
  h ^= (kind * 0x9e3779b97f4a7c15ULL) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(chain + 1) * 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h == 0 ? 1 : h;
}

// The paths' hashes, which every node's key needs anyway, tell most
// children from their parents without a look at the texts.
int chainOf(const Node& child, const Node& parent, int chain) {
  return child.pathHash() == parent.pathHash() && child.path() == parent.path() ? chain + 1 : 0;
}

// The buffers of the walks, kept from one paint to the next so that a
// redraw of a window of a thousand nodes does not ask for them anew. Main
// thread only, like the damage; shared by every window's damage, which
// only borrows them for the length of a call (or, for the entries, hands
// back the storage of those it no longer needs).
struct Scratch {
  std::vector<char> flags;
  std::vector<const Node*> nodes;
};
Scratch& scratch() {
  static thread_local Scratch buffers;
  return buffers;
}
template <class Entry>
std::vector<Entry>& spareEntries() {
  static thread_local std::vector<Entry> spare;
  return spare;
}

template <class Visit>
void eachKeyed(const Node& node, int chain, Visit& visit) {
  visit(node, keyOf(node, chain));
  for (const NodePtr& child : node.children()) eachKeyed(*child, chainOf(*child, node, chain), visit);
}

// Unknown absorbs; empty adds nothing.
void unite(std::optional<base::Rect>& into, const std::optional<base::Rect>& more) {
  if (!into) return;
  if (!more) {
    into.reset();
    return;
  }
  *into = into->united(*more);
}

// The area to draw again, growing as changes are found.
struct Area {
  base::Rect box;
  bool whole = false;
  void add(const std::optional<base::Rect>& ink) {
    if (!ink) {
      whole = true;
    } else {
      box = box.united(*ink);
    }
  }
};

}  // namespace

void Damage::Index::rebuild(const std::vector<Entry>& entries) {
  std::size_t capacity = 16;
  while (capacity < entries.size() * 2) capacity *= 2;
  slots_.assign(capacity, {0, -1});
  mask_ = capacity - 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t key = entries[i].key;
    for (std::size_t at = key & mask_;; at = (at + 1) & mask_) {
      auto& slot = slots_[at];
      if (slot.first == 0) {
        slot = {key, static_cast<int>(i)};
        break;
      }
      if (slot.first == key) {
        slot.second = -2;
        break;
      }
    }
  }
}

int Damage::Index::find(std::uint64_t key) const {
  if (slots_.empty()) return -1;
  for (std::size_t at = key & mask_;; at = (at + 1) & mask_) {
    const auto& slot = slots_[at];
    if (slot.first == key) return slot.second;
    if (slot.first == 0) return -1;
  }
}

void Damage::forget() { valid_ = false; }

void Damage::rebuilt(const Node* before, const Node& now) {
  if (!valid_ || shown_.empty()) return;
  // The nodes of the earlier tree still whole, for those built anew to be
  // compared with; kept nodes are found by their serial.
  std::vector<const Node*>& earlier = scratch().nodes;
  earlier.assign(shown_.size(), nullptr);
  if (before) {
    // `before` may be a build no paint showed: only a node whose serial
    // still stands for what was painted there may speak for the pixels.
    auto collect = [&](const Node& node, std::uint64_t key) {
      const int at = index_.find(key);
      if (at >= 0 && shown_[static_cast<std::size_t>(at)].serial == node.serial()) {
        earlier[static_cast<std::size_t>(at)] = &node;
      }
    };
    eachKeyed(*before, 0, collect);
  }
  std::vector<char>& found = scratch().flags;
  found.assign(shown_.size(), 0);
  auto match = [&](const Node& node, std::uint64_t key) {
    const int at = index_.find(key);
    if (at < 0) return;
    const auto i = static_cast<std::size_t>(at);
    Entry& entry = shown_[i];
    if (entry.serial == node.serial()) {
      found[i] = 1;
    } else if (earlier[i] && node.drawsAlike(*earlier[i])) {
      entry.serial = node.serial();
      found[i] = 1;
    }
  };
  eachKeyed(now, 0, match);
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (!found[i]) shown_[i].serial = 0;
  }
}

std::size_t Damage::walk(const Node& node, int chain, base::Point offset, bool unknown, int escalate,
                         std::vector<Entry>& out) const {
  const std::size_t at = out.size();
  out.emplace_back();
  const Look look = node.look();
  const base::Point shifted{offset.x + look.shift.x, offset.y + look.shift.y};
  const bool lost = unknown || look.scale != 1;
  std::optional<base::Rect> own;
  if (!lost) {
    own = node.ownInk();
    if (own && !own->isEmpty()) own = own->offsetBy(shifted.x, shifted.y);
  }
  std::optional<base::Rect> whole = own;
  const auto& children = node.children();
  for (std::size_t k = 0; k < children.size(); ++k) {
    const Node& child = *children[k];
    if (child.hidden() || child.opacity() <= 0 || child.look().scale <= 0) continue;
    const Node::InsideChange change = node.insideChange(k);
    const int inner = escalate >= 0 || change != Node::InsideChange::wholeNode ? escalate : static_cast<int>(at);
    const std::size_t c =
        walk(child, chainOf(child, node, chain), shifted, lost || change == Node::InsideChange::anywhere, inner, out);
    unite(whole, out[c].whole);
  }
  Entry& entry = out[at];
  entry.key = keyOf(node, chain);
  entry.serial = node.serial();
  entry.look = look;
  entry.offset = offset;
  entry.own = own;
  entry.whole = whole;
  entry.escalate = escalate;
  entry.alike = node.drawsAlike(node);
  node.setPaintedInk(whole);
  return at;
}

base::Rect Damage::update(const Node& root, base::Size size) {
  const base::Rect window{0, 0, std::ceil(size.width), std::ceil(size.height)};
  std::vector<Entry> now = std::move(spareEntries<Entry>());
  now.clear();
  now.reserve(shown_.size() + 16);
  if (!root.hidden() && root.opacity() > 0 && root.look().scale > 0) walk(root, 0, {}, false, -1, now);

  Area area;
  if (!valid_ || size != size_) {
    area.whole = true;
  } else {
    // Escalated changes repaint the whole of the node that makes them show.
    auto damage = [&area](const std::vector<Entry>& list, std::size_t i, bool withInside) {
      const Entry& e = list[i];
      if (e.escalate >= 0) area.add(list[static_cast<std::size_t>(e.escalate)].whole);
      area.add(withInside ? e.whole : e.own);
    };
    std::vector<char>& matched = scratch().flags;
    matched.assign(shown_.size(), 0);
    int latest = -1;  // the latest place, in the earlier paint, of a node drawn so far
    for (std::size_t i = 0; i < now.size() && !area.whole; ++i) {
      const Entry& n = now[i];
      const int at = index_.find(n.key);
      if (at < 0) {
        damage(now, i, true);
        continue;
      }
      const auto j = static_cast<std::size_t>(at);
      const Entry& o = shown_[j];
      matched[j] = 1;
      const bool sameOver = o.look.opacity == n.look.opacity && o.look.scale == n.look.scale &&
                            o.look.shift == n.look.shift && o.offset == n.offset;
      if (!sameOver) {
        damage(shown_, j, true);
        damage(now, i, true);
      } else if (o.serial != n.serial || !n.alike || o.look.frame != n.look.frame || o.own != n.own) {
        damage(shown_, j, false);
        damage(now, i, false);
      }
      // Drawn in another order: what overlaps may show otherwise.
      if (at < latest) {
        damage(shown_, j, false);
        damage(now, i, false);
      }
      latest = std::max(latest, at);
    }
    for (std::size_t j = 0; j < shown_.size() && !area.whole; ++j) {
      if (!matched[j]) damage(shown_, j, true);
    }
  }

  std::swap(shown_, now);
  spareEntries<Entry>() = std::move(now);
  index_.rebuild(shown_);
  size_ = size;
  valid_ = true;
  if (area.whole) return window;
  if (area.box.isEmpty()) return {};
  // Whole pixels, with one more around for antialiased edges.
  const double x0 = std::floor(area.box.minX()) - 1, y0 = std::floor(area.box.minY()) - 1;
  const double x1 = std::ceil(area.box.maxX()) + 1, y1 = std::ceil(area.box.maxY()) + 1;
  return base::Rect{x0, y0, x1 - x0, y1 - y0}.intersection(window);
}

}  // namespace ui
