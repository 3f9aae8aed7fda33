#pragma once

// One build of a view tree: components run their bodies, environment values
// flow down, fragments and ForEach spread into their containers, and every
// view becomes a laid-out node at its identity path. Lazy containers call
// back into the builder while they are placed, for the items they show.

#include <memory>
#include <optional>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "UI/Environment.hpp"
#include "UI/Node.hpp"
#include "UI/StateStore.hpp"
#include "UI/View.hpp"

namespace ui {

class Animator;
class TextEngine;

// A `.task` seen in a build: the host starts, keeps or cancels its timer.
struct TaskRequest {
  std::string key;  // the view's path and the task's place among that path's tasks
  std::string id;
  double delay = 0;
  std::function<void()> action;
};

// Where a view stands while it is built.
struct BuildScope {
  std::string path;
  std::shared_ptr<const Environment> environment;
  // The direction of the stack the view stands in, for spacers and dividers.
  std::optional<Axis> stackAxis;

  // The scope of a child at `element` ("3", "#id", ...), in the same stack.
  BuildScope child(std::string_view element) const;
  // The same place under another name: the last element replaced.
  BuildScope renamed(std::string_view element) const;
  BuildScope inStack(std::optional<Axis> axis) const;
  BuildScope with(Environment environment) const;
  const Environment& env() const { return *environment; }
};

// An id as a path element: "#" and the id, with "/" and "%" escaped.
std::string idElement(std::string_view id);

class Builder {
 public:
  Builder(StateStore& states, TextEngine& text);

  void resolve(const View& view, const BuildScope& scope, std::vector<NodePtr>& out);
  // Children of a container, each at its position.
  void resolveChildren(const std::vector<View>& children, const BuildScope& scope, std::vector<NodePtr>& out);
  // Exactly one node: several are layered in a ZStack, none give an empty node.
  NodePtr resolveOne(const View& view, const BuildScope& scope);

  // A new node at the scope's path, carrying what the environment says of it.
  template <class N, class... Args>
  std::unique_ptr<N> make(const BuildScope& scope, Args&&... args) {
    auto node = std::make_unique<N>(scope.path, std::forward<Args>(args)...);
    if (!scope.env().enabled) node->setDisabled(true);
    return node;
  }

  StateStore& states() { return states_; }
  TextEngine& text() { return text_; }

  // The host's animator, for scroll views that animate their offsets.
  void setAnimator(Animator* animator) { animator_ = animator; }
  Animator* animator() const { return animator_; }

  // The path of the focused text field (empty: none), and whether the
  // window is the key window: fields show their caret from these.
  void setFocus(std::string focusedPath, bool keyWindow) {
    focusedPath_ = std::move(focusedPath);
    keyWindow_ = keyWindow;
  }
  const std::string& focusedPath() const { return focusedPath_; }
  bool keyWindow() const { return keyWindow_; }

  // Tasks seen in this build, and calls to make once it is done (changes
  // seen by `.onChange`).
  void addTask(const std::string& path, std::string id, double delay, std::function<void()> action);
  std::vector<TaskRequest>& tasks() { return tasks_; }
  void afterBuild(std::function<void()> call) { afterBuild_.push_back(std::move(call)); }
  std::vector<std::function<void()>>& afterBuildCalls() { return afterBuild_; }
  // Views whose changes animate in this build (`.animation` whose value
  // changed), by path.
  struct AnimatedScope {
    std::string path;
    Animation animation;
  };
  void addAnimatedScope(std::string path, const Animation& animation) {
    animatedScopes_.push_back(AnimatedScope{std::move(path), animation});
  }
  const std::vector<AnimatedScope>& animatedScopes() const { return animatedScopes_; }

  // A number for the next modifier of `kind` at `path` in this build, so
  // that several of one kind on one view stay apart.
  int ordinal(const std::string& path, std::string_view kind);

  // How many component bodies ran in this build (for tests and benchmarks).
  int bodies() const { return bodies_; }
  void countBody() { ++bodies_; }

  // Whether parts of the tree shown before may be kept in this build: not
  // while anything animates, since an animation starts from the tree shown
  // before, whole. Set by the host.
  void setKeepsEarlier(bool keeps) { keepsEarlier_ = keeps; }
  bool keepsEarlier() const { return keepsEarlier_ && animatedScopes_.empty(); }
  // Runs when something a kept part read changes after this build: the
  // host builds again.
  void setOnStale(std::function<void()> onStale) { onStale_ = std::move(onStale); }
  const std::function<void()>& onStale() const { return onStale_; }

 private:
  StateStore& states_;
  TextEngine& text_;
  int bodies_ = 0;
  bool keepsEarlier_ = false;
  std::function<void()> onStale_;
  std::string focusedPath_;
  bool keyWindow_ = true;
  Animator* animator_ = nullptr;
  std::vector<TaskRequest> tasks_;
  std::vector<std::function<void()>> afterBuild_;
  std::unordered_map<std::string, int> ordinals_;
  std::vector<AnimatedScope> animatedScopes_;
};

// What a component's body sees: its view-local state and the environment.
class Ctx {
 public:
  Ctx(StateStore& states, const std::string& path, std::string_view type, const Environment& environment)
      : states_(states), path_(path), type_(type), environment_(environment) {}

  // The view-local value `name`, `initial` the first time this component is
  // built at its place.
  template <class T>
  State<T> state(std::string_view name, T initial = T{}) {
    auto slot = states_.slot(path_, type_, name);
    if (!slot->value.has_value()) slot->value = std::move(initial);
    return State<T>(std::move(slot));
  }

  const Environment& environment() const { return environment_; }
  template <class Key>
  const typename Key::Value& environment() const {
    return environment_.get<Key>();
  }
  // The component's identity path.
  const std::string& identity() const { return path_; }

 private:
  StateStore& states_;
  const std::string& path_;
  std::string_view type_;
  const Environment& environment_;
};

}  // namespace ui
