#include "UI/LayoutAnimation.hpp"

#include <algorithm>

#include "UI/Animator.hpp"

namespace ui {

namespace {

using Key = LayoutAnimation::Key;
using KeyHash = LayoutAnimation::KeyHash;
using KeyEqual = LayoutAnimation::KeyEqual;

// No key at all: the parent of the root.
const Key kNone{std::string_view(), -1, 0};

struct Visit {
  Node& node;
  Key key;
  Node* parent;
  Key parentKey;  // kNone for the root
  std::size_t place;
};

// Walks a tree with each node's identity key, its parent's, and its place
// in the parent. The keys refer to the nodes' paths: they hold while the
// tree does, and making one costs nothing.
template <class VisitFn>
void walk(Node& node, Node* parent, Key parentKey, std::size_t place, int depth, VisitFn& visit) {
  const Key key = Key::of(node.path(), depth);
  visit(Visit{node, key, parent, parentKey, place});
  const std::vector<NodePtr>& children = node.children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    Node& child = *children[i];
    walk(child, &node, key, i, child.path() == node.path() ? depth + 1 : 0, visit);
  }
}

template <class VisitFn>
void walk(Node& root, VisitFn visit) {
  walk(root, nullptr, kNone, 0, 0, visit);
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Look lerp(const Look& a, const Look& b, double t) {
  return Look{base::Rect{lerp(a.frame.x(), b.frame.x(), t), lerp(a.frame.y(), b.frame.y(), t),
                         lerp(a.frame.width(), b.frame.width(), t), lerp(a.frame.height(), b.frame.height(), t)},
              lerp(a.opacity, b.opacity, t), lerp(a.scale, b.scale, t),
              base::Point{lerp(a.shift.x, b.shift.x, t), lerp(a.shift.y, b.shift.y, t)}};
}

Look through(Look look, const Transition& transition) {
  look.opacity *= transition.opacity;
  look.scale *= transition.scale;
  look.shift.x += transition.dx * look.frame.width();
  look.shift.y += transition.dy * look.frame.height();
  return look;
}

// Whether `path` is `scope` or lies inside it.
bool within(std::string_view path, std::string_view scope) {
  if (path.size() < scope.size() || path.compare(0, scope.size(), scope) != 0) return false;
  return path.size() == scope.size() || path[scope.size()] == '/';
}

}  // namespace

void LayoutAnimation::index(Node& root) {
  root_ = &root;
  std::unordered_map<Key, Node*, KeyHash, KeyEqual> nodes;
  nodes.reserve(shownCount_);
  walk(root, [&](const Visit& v) { nodes[v.key] = &v.node; });
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    auto found = nodes.find(Key(it->first));
    if (found == nodes.end()) {
      it = tracks_.erase(it);
    } else {
      it->second.node = found->second;
      ++it;
    }
  }
}

void LayoutAnimation::apply(double now) {
  bool removed = false;
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    Track& track = it->second;
    const double elapsed = now - track.start;
    if (elapsed < track.animation.duration()) {
      track.node->show(lerp(track.from, track.to, track.animation.value(elapsed)));
      ++it;
      continue;
    }
    track.node->show(track.to);
    if (track.ghostParent) {
      track.ghostParent->removeChild(track.node);
      removed = true;
    }
    it = tracks_.erase(it);  // its completion is let go here
  }
  if (removed && root_) index(*root_);  // tracks inside a ghost went with it
}

void LayoutAnimation::clear() {
  tracks_.clear();
  root_ = nullptr;
}

// One update: the tree that was shown and the new one, read once, and the
// tracks made for the new one.
class LayoutAnimation::Pass {
 public:
  Pass(const LayoutAnimation& owner, const std::optional<Transaction>& transaction,
       const std::vector<Builder::AnimatedScope>& scopes, double now)
      : end(now), owner_(owner), transaction_(transaction), scopes_(scopes), now_(now) {
    // Trees change little from one build to the next: the last one's size
    // spares the tables their growing.
    old_.reserve(owner.shownCount_);
    present_.reserve(owner.shownCount_);
    fresh_.reserve(owner.shownCount_);
  }

  std::size_t viewCount() const { return fresh_.size(); }

  // Every view shown before the build, with its look as it stood.
  void readBefore(Node& before) {
    walk(before, [&](const Visit& v) {
      old_.emplace(v.key, Old{&v.node, v.parent, v.parentKey, v.place, v.node.look()});
      if (!v.node.explicitId().empty() && !v.node.isGhost()) oldById_.emplace(v.node.explicitId(), v.key);
    });
  }

  // Every view of the build.
  void readAfter(Node& after) {
    walk(after, [&](const Visit& v) {
      fresh_.push_back(New{v.key, &v.node, v.parentKey});
      present_.emplace(v.key, &v.node);
    });
  }

  // A view with an `.id` that moved to another path is still itself, and so
  // is everything inside it: its subtree maps from the new path to the old.
  void matchMovedIds() {
    for (const New& n : fresh_) {
      if (n.node->explicitId().empty() || old_.contains(n.key)) continue;
      auto was = oldById_.find(n.node->explicitId());
      if (was == oldById_.end() || present_.contains(was->second)) continue;
      moved_.emplace_back(n.node->path(), old_.at(was->second).node->path());
    }
  }

  void trackPresentViews() {
    for (const New& n : fresh_) trackPresent(n);
  }

  // Views that left while their parent stayed go out as ghosts; ghosts
  // already going out go on.
  void trackLeavingViews() {
    for (const auto& [key, o] : old_) trackLeaving(key, o);
  }

  Tracks next;
  double end;  // when the last track made ends

 private:
  struct Old {
    Node* node;
    Node* parent;
    Key parentKey;
    std::size_t place;
    Look look;
    mutable bool matched = false;  // a view of the build is this one
  };
  struct New {
    Key key;
    Node* node;
    Key parentKey;
  };

  // The animation of a view in this build, if any.
  std::optional<Transaction> animationFor(std::string_view path) const {
    if (!owner_.animator_.enabled()) return std::nullopt;
    if (transaction_) return transaction_;
    const Builder::AnimatedScope* best = nullptr;
    for (const Builder::AnimatedScope& scope : scopes_) {
      if (within(path, scope.path) && (!best || scope.path.size() > best->path.size())) best = &scope;
    }
    if (!best) return std::nullopt;
    return Transaction{best->animation, nullptr};
  }

  // The key the view had before the build, through a moved `.id` if need be:
  // the one the tree before holds, which lasts as long as this pass.
  const std::pair<const Key, Old>* oldEntryFor(Key key) const {
    if (auto it = old_.find(key); it != old_.end()) return &*it;
    for (const auto& [newPath, oldPath] : moved_) {
      if (!within(key.path, newPath)) continue;
      std::string mapped(oldPath);
      mapped += key.path.substr(newPath.size());
      if (auto it = old_.find(Key::of(mapped, key.depth)); it != old_.end()) return &*it;
    }
    return nullptr;
  }

  static OwnedKey own(Key key) { return OwnedKey(key); }

  void start(Key key, Node* node, const Look& from, const Look& to, const Transaction& t, Node* ghostParent) {
    next.insert_or_assign(own(key), Track{from, to, t.animation, now_, t.completion, node, ghostParent});
    end = std::max(end, now_ + t.animation.duration());
  }

  void trackPresent(const New& n) {
    const Look target = n.node->look();
    const std::pair<const Key, Old>* was = oldEntryFor(n.key);
    std::optional<Key> oldKey;
    if (was) {
      oldKey = was->first;
      was->second.matched = true;
    }
    const std::optional<Transaction> t = animationFor(n.node->path());
    if (!t) {
      keepRunning(n, oldKey.value_or(n.key), target);
      return;
    }
    if (oldKey) {
      // A view whose target this build leaves as it was is not changed by
      // it: a track already moving it there goes on along its own curve (an
      // animated change elsewhere must not bend a page's fade half way).
      if (keepRunning(n, *oldKey, target)) return;
      const Look& shown = was->second.look;
      if (shown != target) start(n.key, n.node, shown, target, *t, nullptr);
      return;
    }
    // New: the outermost new view comes in through its transition; views
    // inside it come with it.
    if (n.parentKey == kNone || !oldEntryFor(n.parentKey)) return;
    const Look from = through(target, n.node->transition().value_or(Transition::fade()));
    if (from != target) start(n.key, n.node, from, target, *t, nullptr);
  }

  // Not animated in this build: a running track goes on while its target holds.
  // Whether one did.
  bool keepRunning(const New& n, Key oldKey, const Look& target) {
    if (owner_.tracks_.empty()) return false;
    auto running = owner_.tracks_.find(oldKey);
    if (running == owner_.tracks_.end() || running->second.to != target || running->second.ghostParent) return false;
    Track track = running->second;
    track.node = n.node;
    end = std::max(end, track.start + track.animation.duration());
    next.insert_or_assign(own(n.key), std::move(track));
    return true;
  }

  void trackLeaving(Key key, const Old& o) {
    if (o.matched || o.parentKey == kNone || present_.contains(key)) return;
    auto parentHere = present_.find(o.parentKey);
    if (parentHere == present_.end() || !parentHere->second->acceptsGhosts()) return;
    std::optional<Transaction> t;
    auto running = owner_.tracks_.find(key);
    const bool ghostGoingOut = running != owner_.tracks_.end() && running->second.ghostParent;
    if (o.node->isGhost()) {
      if (!ghostGoingOut) return;
      t = Transaction{running->second.animation, running->second.completion};
    } else {
      t = animationFor(o.node->path());
      if (!t) return;
    }
    Node* node = moveIntoNewParent(o, *parentHere->second);
    if (!node) return;
    if (ghostGoingOut) {
      Track track = running->second;
      track.node = node;
      track.ghostParent = parentHere->second;
      end = std::max(end, track.start + track.animation.duration());
      next.insert_or_assign(own(key), std::move(track));
      return;
    }
    start(key, node, o.look, through(o.look, node->removal().value_or(Transition::fade())), *t,
          parentHere->second);
  }

  // Takes the leaving view out of its old parent and stands it, as a ghost,
  // at its old place in the parent of the build; null when it cannot be taken.
  static Node* moveIntoNewParent(const Old& o, Node& parent) {
    NodePtr taken = o.parent->takeChild(o.node);
    if (!taken) return nullptr;
    taken->makeGhost();
    Node* node = taken.get();
    parent.insertChild(o.place, std::move(taken));
    return node;
  }

  const LayoutAnimation& owner_;
  const std::optional<Transaction>& transaction_;
  const std::vector<Builder::AnimatedScope>& scopes_;
  const double now_;

  std::unordered_map<Key, Old, KeyHash, KeyEqual> old_;
  std::unordered_map<std::string_view, Key> oldById_;  // an `.id` → its key
  std::vector<New> fresh_;
  std::unordered_map<Key, Node*, KeyHash, KeyEqual> present_;
  std::vector<std::pair<std::string_view, std::string_view>> moved_;  // new path, old path

};

void LayoutAnimation::update(Node* before, Node& after, const std::optional<Transaction>& transaction,
                             const std::vector<Builder::AnimatedScope>& scopes, double now) {
  const bool animating = animator_.enabled() && (transaction || !scopes.empty());
  if (!animating && tracks_.empty()) {
    root_ = &after;
    return;
  }

  Pass pass(*this, transaction, scopes, now);
  if (before) pass.readBefore(*before);
  pass.readAfter(after);
  pass.matchMovedIds();
  pass.trackPresentViews();
  pass.trackLeavingViews();

  tracks_ = std::move(pass.next);
  shownCount_ = pass.viewCount();
  root_ = &after;
  if (!tracks_.empty()) animator_.keepFramesUntil(pass.end);
  apply(now);
}

}  // namespace ui
