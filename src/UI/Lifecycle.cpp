// The life-cycle modifiers of View: tasks and change actions.

#include "UI/Build.hpp"
#include "UI/View.hpp"

namespace ui {

namespace {

class TaskModifier final : public ViewNode {
 public:
  TaskModifier(View content, std::string id, double delay, std::function<void()> action)
      : content_(std::move(content)), id_(std::move(id)), delay_(delay), action_(std::move(action)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    builder.resolve(content_, scope, out);
    builder.addTask(scope.path, id_, delay_, action_);
  }

 private:
  View content_;
  std::string id_;
  double delay_;
  std::function<void()> action_;
};

class ChangeModifier final : public ViewNode {
 public:
  ChangeModifier(View content, std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                 std::function<void(const std::any&, const std::any&)> action)
      : content_(std::move(content)), value_(std::move(value)), equal_(std::move(equal)), action_(std::move(action)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    builder.resolve(content_, scope, out);
    const std::string name = "value" + std::to_string(builder.ordinal(scope.path, "onChange"));
    // Under a path of its own, so the state of the view it wraps is left alone.
    auto slot = builder.states().slot(scope.path + "/|onChange", "onChange", name);
    if (slot->value.has_value() && slot->value.type() == value_.type() && !equal_(slot->value, value_)) {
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

}  // namespace

View View::task(std::string id, double delay, std::function<void()> action) const {
  return View(std::make_shared<TaskModifier>(*this, std::move(id), delay, std::move(action)));
}

View View::onChangeOf(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                      std::function<void(const std::any&, const std::any&)> action) const {
  return View(std::make_shared<ChangeModifier>(*this, std::move(value), std::move(equal), std::move(action)));
}

}  // namespace ui
