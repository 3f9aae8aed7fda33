#include "UI/LayoutAnimation.hpp"

#include <algorithm>
#include <functional>

#include "UI/Animator.hpp"

namespace ui {

namespace {

struct Visit {
  Node& node;
  const std::string& key;
  Node* parent;
  const std::string& parentKey;
  std::size_t place;
};

// Walks a tree with each node's identity key, its parent's, and its place
// in the parent.
void walk(Node& node, Node* parent, const std::string& parentKey, std::size_t place, int depth,
          const std::function<void(const Visit&)>& visit) {
  const std::string key = node.path() + "@" + std::to_string(depth);
  visit(Visit{node, key, parent, parentKey, place});
  const std::vector<NodePtr>& children = node.children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    Node& child = *children[i];
    walk(child, &node, key, i, child.path() == node.path() ? depth + 1 : 0, visit);
  }
}

void walk(Node& root, const std::function<void(const Visit&)>& visit) { walk(root, nullptr, {}, 0, 0, visit); }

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
bool within(const std::string& path, const std::string& scope) {
  if (path.size() < scope.size() || path.compare(0, scope.size(), scope) != 0) return false;
  return path.size() == scope.size() || path[scope.size()] == '/';
}

}  // namespace

void LayoutAnimation::index(Node& root) {
  root_ = &root;
  std::unordered_map<std::string, Node*> nodes;
  walk(root, [&](const Visit& v) { nodes[v.key] = &v.node; });
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    auto found = nodes.find(it->first);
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

void LayoutAnimation::update(Node* before, Node& after, const std::optional<Transaction>& transaction,
                             const std::vector<Builder::AnimatedScope>& scopes, double now) {
  const bool animating = animator_.enabled() && (transaction || !scopes.empty());
  if (!animating && tracks_.empty()) {
    root_ = &after;
    return;
  }

  struct Old {
    Node* node;
    Node* parent;
    std::string parentKey;
    std::size_t place;
    Look look;
  };
  std::unordered_map<std::string, Old> old;
  std::unordered_map<std::string, std::string> oldById;  // an `.id` → its key
  if (before) {
    walk(*before, [&](const Visit& v) {
      old.emplace(v.key, Old{&v.node, v.parent, v.parentKey, v.place, v.node.look()});
      if (!v.node.explicitId().empty() && !v.node.isGhost()) oldById.emplace(v.node.explicitId(), v.key);
    });
  }
  struct New {
    std::string key;
    Node* node;
    std::string parentKey;
  };
  std::vector<New> fresh;
  std::unordered_map<std::string, Node*> present;
  walk(after, [&](const Visit& v) {
    fresh.push_back(New{v.key, &v.node, v.parentKey});
    present.emplace(v.key, &v.node);
  });

  // The animation of a view in this build, if any.
  auto animationFor = [&](const std::string& path) -> std::optional<Transaction> {
    if (!animator_.enabled()) return std::nullopt;
    if (transaction) return transaction;
    const Builder::AnimatedScope* best = nullptr;
    for (const Builder::AnimatedScope& scope : scopes) {
      if (within(path, scope.path) && (!best || scope.path.size() > best->path.size())) best = &scope;
    }
    if (!best) return std::nullopt;
    return Transaction{best->animation, nullptr};
  };

  // A view with an `.id` that moved to another path is still itself, and so
  // is everything inside it: its subtree maps from the new path to the old.
  std::vector<std::pair<std::string, std::string>> moved;  // new path, old path
  for (const New& n : fresh) {
    if (n.node->explicitId().empty() || old.contains(n.key)) continue;
    auto was = oldById.find(n.node->explicitId());
    if (was == oldById.end() || present.contains(was->second)) continue;
    moved.emplace_back(n.node->path(), old.at(was->second).node->path());
  }
  std::unordered_map<std::string, bool> matchedOld;
  auto oldKeyFor = [&](const std::string& key, const std::string& path) -> std::optional<std::string> {
    if (old.contains(key)) return key;
    for (const auto& [newPath, oldPath] : moved) {
      if (!within(path, newPath)) continue;
      std::string mapped = oldPath + key.substr(newPath.size());
      if (old.contains(mapped)) return mapped;
    }
    return std::nullopt;
  };

  std::unordered_map<std::string, Track> next;
  double end = now;
  auto start = [&](const std::string& key, Node* node, const Look& from, const Look& to, const Transaction& t,
                   Node* ghostParent) {
    next.insert_or_assign(key, Track{from, to, t.animation, now, t.completion, node, ghostParent});
    end = std::max(end, now + t.animation.duration());
  };

  std::unordered_map<std::string, std::string> pathOf;  // new key → path, for parents
  for (const New& n : fresh) pathOf.emplace(n.key, n.node->path());

  for (const New& n : fresh) {
    const Look target = n.node->look();
    const std::optional<std::string> oldKey = oldKeyFor(n.key, n.node->path());
    if (oldKey) matchedOld[*oldKey] = true;
    const std::optional<Transaction> t = animationFor(n.node->path());
    if (!t) {
      // Not animated in this build: a running track goes on while its target holds.
      auto running = tracks_.find(oldKey.value_or(n.key));
      if (running != tracks_.end() && running->second.to == target && !running->second.ghostParent) {
        Track track = running->second;
        track.node = n.node;
        next.insert_or_assign(n.key, std::move(track));
      }
      continue;
    }
    if (oldKey) {
      const Look& shown = old.at(*oldKey).look;
      if (shown != target) start(n.key, n.node, shown, target, *t, nullptr);
      continue;
    }
    // New: the outermost new view comes in through its transition; views
    // inside it come with it.
    if (n.parentKey.empty() || !oldKeyFor(n.parentKey, pathOf.at(n.parentKey))) continue;
    const Look from = through(target, n.node->transition().value_or(Transition::fade()));
    if (from != target) start(n.key, n.node, from, target, *t, nullptr);
  }

  // Views that left while their parent stayed go out as ghosts; ghosts
  // already going out go on.
  for (const auto& [key, o] : old) {
    if (present.contains(key) || matchedOld.contains(key) || o.parentKey.empty()) continue;
    auto parentHere = present.find(o.parentKey);
    if (parentHere == present.end() || !parentHere->second->acceptsGhosts()) continue;
    std::optional<Transaction> t;
    auto running = tracks_.find(key);
    if (o.node->isGhost()) {
      if (running == tracks_.end() || !running->second.ghostParent) continue;
      t = Transaction{running->second.animation, running->second.completion};
    } else {
      t = animationFor(o.node->path());
      if (!t) continue;
    }
    NodePtr taken = o.parent->takeChild(o.node);
    if (!taken) continue;
    taken->makeGhost();
    Node* node = taken.get();
    parentHere->second->insertChild(o.place, std::move(taken));
    if (running != tracks_.end() && running->second.ghostParent) {
      Track track = running->second;
      track.node = node;
      track.ghostParent = parentHere->second;
      end = std::max(end, track.start + track.animation.duration());
      next.insert_or_assign(key, std::move(track));
      continue;
    }
    start(key, node, o.look, through(o.look, node->transition().value_or(Transition::fade())), *t,
          parentHere->second);
  }

  tracks_ = std::move(next);
  root_ = &after;
  if (!tracks_.empty()) animator_.keepFramesUntil(end);
  apply(now);
}

}  // namespace ui
