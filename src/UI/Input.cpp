// The input modifiers of View: handlers attached to the nodes they wrap.

#include "UI/Handlers.hpp"
#include "UI/Internal.hpp"
#include "UI/View.hpp"

namespace ui {

// Handlers add up: several on one node all run, in the order they were attached.
View View::onHover(std::function<void(bool)> action) const {
  return detail::attributed(*this, [action = std::move(action)](Node& node) {
    node.editHandlers().hover.push_back(action);
  });
}

// When no view under the pointer takes the click's count, Interaction falls back to a handler for
// single clicks.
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

View View::onDrag(std::function<std::string()> begin) const {
  // Naming the function type picks the payload overload; `begin` still runs only when a drag
  // starts.
  return onDrag(std::function<DragPayload()>([begin = std::move(begin)] { return DragPayload{{begin()}, {}}; }));
}

View View::onDrag(std::function<DragPayload()> begin) const {
  // A node holds one drag source, so a later one replaces it, unlike hover and taps.
  return detail::attributed(*this, [begin = std::move(begin)](Node& node) { node.editHandlers().drag = begin; });
}

View View::onDrop(DropDelegate delegate) const {
  return detail::attributed(*this, [delegate = std::move(delegate)](Node& node) { node.editHandlers().drop = delegate; });
}

// Interaction tests the delegate's other callbacks before calling them, so `perform` alone is
// enough.
View View::onDrop(std::function<bool(const DropInfo&)> perform) const {
  DropDelegate delegate;
  delegate.perform = std::move(perform);
  return onDrop(std::move(delegate));
}

View View::transition(Transition transition) const {
  return detail::attributed(*this, [transition](Node& node) { node.setTransition(transition); });
}

View View::transition(Transition insertion, Transition removal) const {
  return detail::attributed(*this, [insertion, removal](Node& node) { node.setTransition(insertion, removal); });
}

// `build` runs at each right click, so the menu shows the state of that moment.
View View::contextMenu(std::function<Menu()> build) const {
  return detail::attributed(*this, [build = std::move(build)](Node& node) { node.editHandlers().contextMenu = build; });
}

// The menu opens on the press, not the release, unless a view further in takes the click.
View View::pullDownMenu(std::function<Menu()> build) const {
  return detail::attributed(*this,
                            [build = std::move(build)](Node& node) { node.editHandlers().pullDownMenu = build; });
}

// Called at the press and on each move, with the pointer relative to the view's frame: x 30 over a
// frame starting at 10 gives 20. The point isn't clamped and may lie outside the size.
View View::onPressDrag(std::function<void(base::Point, base::Size)> changed) const {
  return detail::attributed(*this, [changed = std::move(changed)](Node& node) { node.editHandlers().pressDrag = changed; });
}

}  // namespace ui
