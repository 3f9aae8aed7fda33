#pragma once

// Animates a host's tree between two builds. Views are matched by identity
// (their path, and their place among the wrappers of that path); a view
// whose path changed but whose `.id` is the same is matched too, and so is
// everything inside it. For every view animated in a build (a withAnimation
// change, or inside an `.animation` whose value changed) whose look differs
// between the layouts, a track moves its frame, opacity and scale from what
// was shown to the new layout; a view already moving to the look it is given
// again goes on along its own track. A view that appears comes in through its
// transition; one that leaves stays as a ghost in its old parent while it
// goes out, then is removed. A build that does not animate a view lets a
// running track go on when the view's target did not change, and ends it
// otherwise. Looks are set when asked (`apply`), so a paint or a test at any
// moment sees the curve's value for that moment.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "UI/Animation.hpp"
#include "UI/Build.hpp"
#include "UI/Node.hpp"

namespace ui {

class Animator;

class LayoutAnimation {
 public:
  explicit LayoutAnimation(Animator& animator) : animator_(animator) {}

  bool active() const { return !tracks_.empty(); }
  // Shows every tracked view as it stands at `now`; ends the tracks that are
  // over (their ghosts go, their completions are let go).
  void apply(double now);
  // After a build: starts, keeps or ends tracks between `before` (shown as
  // it stood, may be null) and `after`, and moves the ghosts over.
  void update(Node* before, Node& after, const std::optional<Transaction>& transaction,
              const std::vector<Builder::AnimatedScope>& scopes, double now);
  // The tree is going away: everything ends where it stands.
  void clear();

 private:
  struct Track {
    Look from;
    Look to;
    Animation animation;
    double start = 0;
    std::shared_ptr<AnimationCompletion> completion;
    Node* node = nullptr;
    Node* ghostParent = nullptr;  // for a ghost: the parent it stands in
  };

  // One update's reading of the two trees and the tracks it makes.
  class Pass;

 public:
  // A view's identity across builds: its path, and how deep it stands among
  // the wrappers of that path. Read in place from the node's path while a
  // tree is walked, hashed once there; a track owns a copy of its view's.
  struct Key {
    std::string_view path;
    int depth = 0;
    std::size_t hash = 0;
    static Key of(std::string_view path, int depth) {
      return Key{path, depth,
                 std::hash<std::string_view>{}(path) ^ (static_cast<std::size_t>(depth) * 0x9e3779b97f4a7c15ULL)};
    }
    bool operator==(const Key& o) const { return hash == o.hash && depth == o.depth && path == o.path; }
  };
  struct OwnedKey {
    std::string path;
    int depth = 0;
    std::size_t hash = 0;
    explicit OwnedKey(Key key) : path(key.path), depth(key.depth), hash(key.hash) {}
    operator Key() const { return Key{path, depth, hash}; }  // NOLINT: the same key
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const Key& k) const { return k.hash; }
    std::size_t operator()(const OwnedKey& k) const { return k.hash; }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(const Key& a, const Key& b) const { return a == b; }
  };

 private:
  using Tracks = std::unordered_map<OwnedKey, Track, KeyHash, KeyEqual>;

  void index(Node& root);

  Animator& animator_;
  Node* root_ = nullptr;
  Tracks tracks_;
  std::size_t shownCount_ = 0;  // views in the last tree read
};

}  // namespace ui
