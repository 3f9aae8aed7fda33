#pragma once

// Where the host keeps view-local state between redraws.
//
// Identity paths: every view of a build has a path such as "/0/2/#A1/./1":
// one element per level, the child's position in its container, or "#" and
// its explicit id (ForEach keys and `.id`), so that a view with an id keeps
// its state when its siblings are reordered; a component's body adds ".".
// State is kept per path and component type: a component of another type at
// the same place starts afresh.
//
// Each build is a pass: views that ask for state are marked seen; at the end
// of the pass the state of every view not seen is dropped, except under
// paths retained by lazy containers for items that still exist but were not
// built this time.
//
// The paths are also kept in order, so that the views at and below a path
// are one run of that order (two, in fact: the path itself, then the paths
// below it, with siblings whose names run on past it between them). What a
// pass retains is kept as such runs, never view by view: a lazy container
// retains everything below it but the items it built, and the end of the
// pass looks only at the views outside the runs retained, that is at the
// views seen and at those that go. A list scrolled over ten thousand rows
// costs each pass what is in sight, not the rows built before.
//
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "UI/State.hpp"

namespace ui {

class StateStore {
 public:
  StateStore();
  // The index points into the views: a copy would point into another's.
  StateStore(const StateStore&) = delete;
  StateStore& operator=(const StateStore&) = delete;
  StateStore(StateStore&&) = default;
  StateStore& operator=(StateStore&&) = default;

  // Runs when any State of this store is set to a new value.
  void setOnChange(std::function<void()> onChange);

  void beginPass();
  // The slot `name` of the view at `path` of type `type`; its value is empty
  // when new. Marks the view seen.
  std::shared_ptr<detail::StateSlot> slot(const std::string& path, std::string_view type, std::string_view name);
  // While a Recording is alive, every slot asked for is also appended to
  // its list: what a part of the tree read, for keeping that part's build
  // while none of it changes. Recordings nest; the innermost one records.
  class Recording {
   public:
    Recording(StateStore& store, std::vector<std::shared_ptr<detail::StateSlot>>& into)
        : store_(store), outer_(std::exchange(store.recording_, &into)) {}
    ~Recording() { store_.recording_ = outer_; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

   private:
    StateStore& store_;
    std::vector<std::shared_ptr<detail::StateSlot>>* outer_;
  };

  // Keeps the state of everything at and under `path` through this pass.
  void retain(std::string_view path);
  // Keeps through this pass the state of every view strictly below `path`,
  // save those at and below each of `except` (paths after `path` and its
  // "/"): what a lazy container keeps of the items it did not build, told
  // by the few it built rather than by the many it did not.
  void retainBelow(std::string_view path, std::vector<std::string_view> except);
  // Drops at the end of this pass the views at (and, with `andBelow`, under)
  // `path` not seen in it, whatever retains them: the state of items that
  // no longer exist.
  void forget(std::string_view path, bool andBelow);
  // Forgets each view strictly below `path` not seen in this pass for which
  // `gone` answers true, given the view's path after `path` and its "/".
  // Visits every view below `path`: for when what was there is not known.
  void forgetUnseenBelow(std::string_view path, const std::function<bool(std::string_view rest)>& gone);
  // Drops the state of views neither seen nor retained in this pass.
  void endPass();
  // Between beginPass and endPass: what is retained or forgotten outside a
  // pass counts for nothing.
  bool inPass() const { return inPass_; }

  // How many views hold state (for tests).
  std::size_t viewCount() const { return views_.size(); }
  bool has(const std::string& path) const { return views_.contains(path); }
  // The paths of the views holding state strictly below `path`, in order
  // (for tests).
  std::vector<std::string> pathsBelow(std::string_view path) const;
  // How many views the store has looked at one by one since it was made:
  // at the end of passes and for `forgetUnseenBelow` (for tests).
  std::size_t visits() const { return visits_; }

 private:
  struct ViewState {
    std::string type;
    std::unordered_map<std::string, std::shared_ptr<detail::StateSlot>> slots;
    std::uint64_t seen = 0;
  };

  // Marks the view seen in this pass.
  void mark(ViewState& view) {
    if (view.seen == pass_) return;
    view.seen = pass_;
    ++marked_;
  }
  // Calls `each` with every view at and below `path`, in order.
  template <class Each>
  void visitFrom(std::string_view path, bool andItself, Each&& each);
  static void drop(ViewState& view);

  // Looked up by views into longer paths, without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // The paths from `from` up to, not including, `to`.
  struct Run {
    std::string from;
    std::string to;
  };
  // The runs holding the view at `path` and the views below it.
  static void runsOf(std::string_view path, bool itself, bool below, std::vector<Run>& into);
  // Sorts the runs and joins those that touch or overlap.
  static void join(std::vector<Run>& runs);
  // `runs` without what `holes` cover; both joined.
  static std::vector<Run> without(const std::vector<Run>& runs, const std::vector<Run>& holes);
  // Drops the view the iterator stands at, and moves past it.
  using Order = std::map<std::string_view, ViewState*, std::less<>>;
  void dropAt(Order::iterator& it);

  // Node-based: a key, and a view, stay where they are while others come and go.
  std::unordered_map<std::string, ViewState, TextHash, std::equal_to<>> views_;
  // The keys of views_ in order: the views below a path form one run.
  Order order_;
  // In this pass: the runs retained, and those forgotten.
  std::vector<Run> retained_;
  std::vector<Run> forgotten_;
  bool inPass_ = false;
  std::size_t visits_ = 0;
  std::uint64_t pass_ = 0;
  // Views marked seen in this pass.
  std::size_t marked_ = 0;
  std::shared_ptr<std::function<void()>> onChange_;
  std::vector<std::shared_ptr<detail::StateSlot>>* recording_ = nullptr;
};

}  // namespace ui
