// The life-cycle modifiers of View: tasks and change actions.

#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/View.hpp"

namespace ui {

namespace {

// Puts nothing of its own into the output: the content resolves straight into out, and the task is
// registered with the builder beside it.
class TaskModifier final : public ViewNode {
 public:
  TaskModifier(View content, std::string id, double delay, std::function<void()> action)
      : content_(std::move(content)), id_(std::move(id)), delay_(delay), action_(std::move(action)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    builder.resolve(content_, scope, out);
    // Keyed by the scope's path together with the id. The action is copied, so this modifier keeps
    // its own for the next build.
    builder.addTask(scope.path, id_, delay_, action_);
  }

 private:
  View content_;
  std::string id_;
  double delay_;
  std::function<void()> action_;
};

// Remembers the value of the last build in a state slot and compares it with the new one. The
// first build finds an empty slot, so it only stores: builds with 3, 3 and 5 run the action once,
// with 3 and 5.
class ChangeModifier final : public ViewNode {
 public:
  ChangeModifier(View content, std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                 std::function<void(const std::any&, const std::any&)> action)
      : content_(std::move(content)), value_(std::move(value)), equal_(std::move(equal)), action_(std::move(action)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    builder.resolve(content_, scope, out);
    // The ordinal becomes part of the slot's name: 2 gives "value2".
    const std::string name = "value" + std::to_string(builder.ordinal(scope.path, "onChange"));
    // Under a path of its own, so the state of the view it wraps is left alone.
    auto slot = builder.states().slot(scope.path + "/|onChange", "onChange", name);
    // The types are compared first, so equal_ is only ever handed two values of one type. A value
    // of another type is stored without a call.
    if (slot->value.has_value() && slot->value.type() == value_.type() && !equal_(slot->value, value_)) {
      // Run after the build, not in the middle of it. The lambda takes copies because the slot is
      // overwritten just below; a reference would show the new value as the old one.
      builder.afterBuild([action = action_, old = slot->value, now = value_] { action(old, now); });
    }
    slot->value = value_;  // remembered without a redraw
  }

 private:
  View content_;
  std::any value_;
  std::function<bool(const std::any&, const std::any&)> equal_;
  std::function<void(const std::any&, const std::any&)> action_;
};

// Detects a change as ChangeModifier does, but marks the scope as animated instead of running an
// action. The first build has nothing to compare with and so marks nothing.
class AnimationModifier final : public ViewNode {
 public:
  AnimationModifier(View content, Animation animation, std::any value,
                    std::function<bool(const std::any&, const std::any&)> equal)
      : content_(std::move(content)), animation_(animation), value_(std::move(value)), equal_(std::move(equal)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    const std::string name = "value" + std::to_string(builder.ordinal(scope.path, "animation"));
    auto slot = builder.states().slot(scope.path + "/|animation", "animation", name);
    if (slot->value.has_value() && slot->value.type() == value_.type() && !equal_(slot->value, value_)) {
      builder.addAnimatedScope(scope.path, animation_);
    }
    slot->value = value_;  // remembered without a redraw
    // Resolved last, so the scope is already marked when the content is built.
    builder.resolve(content_, scope, out);
  }

 private:
  View content_;
  Animation animation_;
  std::any value_;
  std::function<bool(const std::any&, const std::any&)> equal_;
};

// Lays out like its child and reports the child's size when it changes.
class SizeReportNode final : public Node {
 public:
  // The builder is borrowed, not owned. The size last reported lives in the memory slot rather
  // than in the node, so that a node made by a later build can compare with it.
  SizeReportNode(std::string path, NodePtr child, std::shared_ptr<detail::StateSlot> memory, Builder& builder,
                 std::function<void(base::Size)> action)
      : Node(std::move(path)), memory_(std::move(memory)), builder_(&builder), action_(std::move(action)) {
    addChild(std::move(child));
  }
  std::string_view kind() const override { return "sizereport"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<base::Rect> ownInk() const override { return base::Rect{}; }
  // arrange hands work to the builder, so it counts as building.
  bool buildsWhilePlaced() const override { return true; }

 protected:
  base::Size measure(const Proposal& proposal) override { return children_.front()->sizeThatFits(proposal); }
  void arrange(const base::Rect& visible) override {
    children_.front()->place(frame_, proposal_, visible);
    // The pointer form of any_cast gives null for an empty slot instead of throwing, so the first
    // layout reports its size too. Layouts of 100x20, 100x20 and 120x20 in successive builds
    // report twice.
    auto* last = std::any_cast<base::Size>(&memory_->value);
    if (!last || *last != frame_.size) {
      memory_->value = frame_.size;  // remembered without a redraw
      if (builder_) builder_->afterBuild([action = action_, size = frame_.size] { action(size); });
    }
    builder_ = nullptr;  // only valid while building
  }

 private:
  std::shared_ptr<detail::StateSlot> memory_;
  Builder* builder_;
  std::function<void(base::Size)> action_;
};

}  // namespace

// The lambda may run for many builds, so each node gets a copy of the action and the captured one
// stays whole.
View View::onSizeChange(std::function<void(base::Size)> action) const {
  return detail::wrapped(*this, [action = std::move(action)](Builder& builder, const BuildScope& scope,
                                                             NodePtr node) -> NodePtr {
    const std::string name = "size" + std::to_string(builder.ordinal(scope.path, "size"));
    auto memory = builder.states().slot(scope.path + "/|size", "size", name);
    return builder.make<SizeReportNode>(scope, std::move(node), std::move(memory), builder, action);
  });
}

View View::animationOf(const Animation& animation, std::any value,
                       std::function<bool(const std::any&, const std::any&)> equal) const {
  return View(std::make_shared<AnimationModifier>(*this, animation, std::move(value), std::move(equal)));
}

View View::task(std::string id, double delay, std::function<void()> action) const {
  return View(std::make_shared<TaskModifier>(*this, std::move(id), delay, std::move(action)));
}

// The value is type-erased here, so equal has to understand the type that value holds.
View View::onChangeOf(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                      std::function<void(const std::any&, const std::any&)> action) const {
  return View(std::make_shared<ChangeModifier>(*this, std::move(value), std::move(equal), std::move(action)));
}

}  // namespace ui
