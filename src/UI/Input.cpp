// The input modifiers of View: handlers attached to the nodes they wrap.

#include "UI/Handlers.hpp"
#include "UI/Internal.hpp"
#include "UI/View.hpp"

namespace ui {

View View::onHover(std::function<void(bool)> action) const {
  return detail::attributed(*this, [action = std::move(action)](Node& node) {
    node.editHandlers().hover.push_back(action);
  });
}

View View::onTap(int count, std::function<void()> action) const {
  return detail::attributed(*this, [count, action = std::move(action)](Node& node) {
    node.editHandlers().taps.push_back(Handlers::Tap{count, action});
  });
}

View View::onKey(std::function<bool(const KeyEvent&)> handler) const {
  return detail::attributed(*this, [handler = std::move(handler)](Node& node) {
    Handlers& h = node.editHandlers();
    if (!h.key) {
      h.key = handler;
      return;
    }
    // An outer handler on the same node gets what the inner one leaves.
    h.key = [inner = h.key, outer = handler](const KeyEvent& e) { return inner(e) || outer(e); };
  });
}

View View::contextMenu(std::function<Menu()> build) const {
  return detail::attributed(*this, [build = std::move(build)](Node& node) { node.editHandlers().contextMenu = build; });
}

}  // namespace ui
