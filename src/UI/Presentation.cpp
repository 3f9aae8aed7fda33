// The presentation modifiers of View: popovers, alerts and confirmation
// dialogs, attached to the node they hang from.

#include <memory>

#include "UI/Alert.hpp"
#include "UI/Handlers.hpp"
#include "UI/Internal.hpp"
#include "UI/ShapeView.hpp"
#include "UI/View.hpp"

namespace ui {

namespace {

// The popover's panel: its content on the background, in a rounded panel;
// Escape dismisses it.
View popoverPanel(View content, std::optional<Color> background, std::function<void()> dismissed) {
  const Color fill = background.value_or(Color::gray(0.96));
  return content.background(RoundedRectangle(10).fill(fill))
      .clipShape(Shape::roundedRectangle(10))
      .overlay(RoundedRectangle(10).strokeBorder(Color::gray(0, 0.15)).allowsHitTesting(false))
      .onKey([dismissed](const KeyEvent& e) {
        // Keys other than Escape, and Escape itself when there is no callback to run, are reported
        // as not handled.
        if (e.key != Key::escape || !dismissed) return false;
        dismissed();
        return true;
      });
}

// Adds to the node's list rather than replacing it, so several presentations chained on one view
// all stay, in the order they were attached.
View presenting(const View& view, Handlers::PopupSpec spec) {
  return detail::attributed(view, [spec = std::move(spec)](Node& node) { node.editHandlers().popups.push_back(spec); });
}

// The panel, the key handler and the outside dismissal share one alert and one responder, so
// whichever way the user answers, the answer takes the same route.
Handlers::PopupSpec alertSpec(Alert alert, std::function<void()> dismissed) {
  auto shared = std::make_shared<const Alert>(std::move(alert));
  AlertResponder respond = alertResponder(shared, std::move(dismissed));
  Handlers::PopupSpec spec;
  spec.kind = Popup::Kind::alert;
  spec.content = AlertPanel(shared, respond);
  spec.modal = true;
  spec.key = [shared, respond](const KeyEvent& e) { return alertKey(*shared, respond, e); };
  spec.dismiss = [shared, respond] { respond(shared->cancelIndex()); };
  return spec;
}

}  // namespace

View View::popover(bool presented, std::function<void()> dismissed, View content, PopoverOptions options) const {
  // With no spec attached to the node there is nothing to collect from it, so passing false is
  // also how an open popover is closed.
  if (!presented) return *this;
  Handlers::PopupSpec spec;
  spec.kind = Popup::Kind::popover;
  spec.edge = options.arrowEdge;
  // The panel takes its own copy of the callback for Escape, so the move on the next line has to
  // come after this one.
  spec.content = popoverPanel(std::move(content), options.background, dismissed);
  spec.dismiss = std::move(dismissed);
  return presenting(*this, std::move(spec));
}

View View::alert(bool presented, std::function<void()> dismissed, const Alert& alert) const {
  if (!presented) return *this;
  return presenting(*this, alertSpec(alert, std::move(dismissed)));
}

View View::confirmationDialog(bool presented, std::function<void()> dismissed, const Alert& alert) const {
  if (!presented) return *this;
  return presenting(*this, alertSpec(alert.withCancel(), std::move(dismissed)));
}

}  // namespace ui
