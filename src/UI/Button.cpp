#include "UI/Button.hpp"

#include "UI/Build.hpp"
#include "UI/Text.hpp"

namespace ui {

namespace {

constexpr double kDisabledOpacity = 0.5;

class ButtonView final : public ViewNode {
 public:
  ButtonView(View label, std::function<void()> action) : label_(std::move(label)), action_(std::move(action)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    View view = label_.onTap(action_).accessibilityTraits(AccessibilityTraits::button);
    if (!scope.env().enabled) view = view.opacity(kDisabledOpacity);
    builder.resolve(view, scope, out);
  }

 private:
  View label_;
  std::function<void()> action_;
};

}  // namespace

View Button(View label, std::function<void()> action) {
  return View(std::make_shared<ButtonView>(std::move(label), std::move(action)));
}

View Button(std::string title, std::function<void()> action) { return Button(Text(std::move(title)), std::move(action)); }

}  // namespace ui
