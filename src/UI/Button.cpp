/*
 * Makes a button from modifiers on its label and resolves the result at the button's own scope,
 * adding no path element. The pressable variant is a component around the same view: a press
 * writes its state, and the label is made from that value when the body runs.
 */
#include "UI/Button.hpp"

#include "UI/Build.hpp"
#include "UI/Handlers.hpp"
#include "UI/Internal.hpp"
#include "UI/Text.hpp"

namespace ui {

namespace {

constexpr double kDisabledOpacity = 0.5;

class ButtonView final : public ViewNode {
 public:
  ButtonView(View label, std::function<void()> action, std::function<void(bool)> pressing = {})
      : label_(std::move(label)), action_(std::move(action)), pressing_(std::move(pressing)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    View view = label_.onTap(action_).accessibilityTraits(AccessibilityTraits::button);
    if (pressing_) {
      view = detail::attributed(view, [pressing = pressing_](Node& node) { node.editHandlers().pressing = pressing; });
    }
    // Applied last, so the dimming wraps the whole label; the tap action stays attached.
    if (!scope.env().enabled) view = view.opacity(kDisabledOpacity);
    builder.resolve(view, scope, out);
  }

 private:
  View label_;
  std::function<void()> action_;
  std::function<void(bool)> pressing_;
};

// Keeps whether it is pressed as its own state, for its label to show.
struct PressableButton {
  std::function<View(bool)> label;
  std::function<void()> action;

  View body(Ctx& ctx) const {
    const State<bool> pressed = ctx.state<bool>("pressed", false);
    // The label takes the value as read in this run of the body, while the callback holds the
    // state itself, so that later presses can still write to it.
    return View(std::make_shared<ButtonView>(label(*pressed), action, [pressed](bool now) { pressed.set(now); }));
  }
};

}  // namespace

View Button(View label, std::function<void()> action) {
  return View(std::make_shared<ButtonView>(std::move(label), std::move(action)));
}

View Button(std::function<View(bool)> label, std::function<void()> action) {
  return PressableButton{std::move(label), std::move(action)};
}

View Button(std::string title, std::function<void()> action) { return Button(Text(std::move(title)), std::move(action)); }

}  // namespace ui
