/*
 * Builds an alert panel and turns taps and key presses into a single answer. Both routes end in
 * the same responder, which takes a button index, or nothing for a dismissal without a button,
 * then runs that button's action followed by the dismissed callback. Handlers and panel share one
 * constant alert, so an index means the same button from layout to answer.
 */
#include "UI/Alert.hpp"

#include <memory>

#include "UI/ShapeView.hpp"
#include "UI/Stacks.hpp"
#include "UI/Text.hpp"

namespace ui {

namespace {

constexpr double kWidth = 260;
const Color kAccent = Color::rgb(0.2, 0.45, 0.95);
const Color kDestructive = Color::rgb(0.86, 0.2, 0.18);

}  // namespace

AlertButton AlertButton::normal(std::string title, std::function<void()> action) {
  return {std::move(title), Role::normal, std::move(action)};
}

AlertButton AlertButton::destructive(std::string title, std::function<void()> action) {
  return {std::move(title), Role::destructive, std::move(action)};
}

AlertButton AlertButton::cancel(std::string title, std::function<void()> action) {
  return {std::move(title), Role::cancel, std::move(action)};
}

std::optional<std::size_t> Alert::defaultIndex() const {
  // An explicit choice out of range means no default, not a fall back to the first normal button:
  // with two buttons, 2 gives nothing.
  if (defaultButton) return *defaultButton < buttons.size() ? defaultButton : std::nullopt;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].role == AlertButton::Role::normal) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> Alert::cancelIndex() const {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].role == AlertButton::Role::cancel) return i;
  }
  return std::nullopt;
}

Alert Alert::withCancel() const {
  Alert alert = *this;
  // Added at the end, so the indices of the existing buttons do not shift.
  if (!alert.cancelIndex()) alert.buttons.push_back(AlertButton::cancel());
  return alert;
}

bool alertKey(const Alert& alert, const AlertResponder& respond, const KeyEvent& event) {
  if (event.kind != KeyEvent::Kind::down) return false;
  if (event.key == Key::returnKey) {
    // Without a default button, Return answers nothing but still counts as handled.
    if (auto index = alert.defaultIndex()) respond(index);
    return true;
  }
  if (event.key == Key::escape) {
    // With no cancel button this passes nothing, which dismisses the alert without running an
    // action.
    respond(alert.cancelIndex());
    return true;
  }
  return false;
}

AlertResponder alertResponder(std::shared_ptr<const Alert> alert, std::function<void()> dismissed) {
  // One answer only: the panel stays on screen until its presenter rebuilds.
  auto answered = std::make_shared<bool>(false);
  // Each tap handler and the key handler hold their own copy of this closure, so the flag sits
  // behind a shared pointer; a plain captured bool would let each copy answer once.
  return [answered, alert = std::move(alert), dismissed = std::move(dismissed)](std::optional<std::size_t> index) {
    // The flag is set before the action runs, so an action that calls the responder again has no
    // effect.
    if (*answered) return;
    *answered = true;
    if (index && *index < alert->buttons.size()) {
      std::function<void()> action = alert->buttons[*index].action;
      if (action) action();
    }
    if (dismissed) dismissed();
  };
}

View AlertPanel(Alert alert, std::function<void()> dismissed) {
  auto shared = std::make_shared<const Alert>(std::move(alert));
  AlertResponder respond = alertResponder(shared, std::move(dismissed));
  return AlertPanel(std::move(shared), std::move(respond));
}

View AlertPanel(std::shared_ptr<const Alert> shared, AlertResponder respond) {
  const std::optional<std::size_t> defaultIndex = shared->defaultIndex();
  std::vector<View> buttons;
  // Takes up the free width, pushing the buttons to the trailing edge.
  buttons.push_back(Spacer());
  for (std::size_t i = 0; i < shared->buttons.size(); ++i) {
    const AlertButton& b = shared->buttons[i];
    // An empty default equals no index. Being the default wins over the role, so a destructive
    // default gets white text on the accent fill, not red text.
    const bool isDefault = defaultIndex == i;
    const Color text = isDefault                                     ? Color::white()
                       : b.role == AlertButton::Role::destructive    ? kDestructive
                                                                     : Color::gray(0, 0.85);
    buttons.push_back(Text(b.title)
                          .lineLimit(1)
                          .foreground(text)
                          .padding(EdgeInsets{4, 12, 4, 12})
                          .background(RoundedRectangle(6).fill(isDefault ? kAccent : Color::gray(0, 0.08)))
                          .contentShape(Shape::roundedRectangle(6))
                          .onTap([respond, i] { respond(i); })
                          .accessibilityLabel(b.title)
                          .accessibilityTraits(AccessibilityTraits::button));
  }
  std::vector<View> parts{Text(shared->title).font(Font::system(13, Font::Weight::bold))};
  if (!shared->message.empty()) parts.push_back(Text(shared->message).font(Font::system(11)));
  parts.push_back(HStack(8, std::move(buttons)).padding(Edges::top, 8));
  // The content is 260 - 32 = 228 wide, and 16 of padding on either side brings the panel to 260.
  // The border lies over the buttons, so it is kept out of hit testing to let taps through.
  return VStack(HorizontalAlignment::leading, 6, std::move(parts))
      .frame({.width = kWidth - 32, .alignment = Alignment::leading()})
      .padding(16)
      .foreground(Color::gray(0, 0.85))
      .background(RoundedRectangle(10).fill(Color::gray(0.97)))
      .overlay(RoundedRectangle(10).strokeBorder(Color::gray(0, 0.15)).allowsHitTesting(false))
      .onKey([shared, respond](const KeyEvent& e) { return alertKey(*shared, respond, e); });
}

}  // namespace ui
