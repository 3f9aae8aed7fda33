#pragma once

// A View is an immutable value describing part of a window: made by the
// functions in Views.hpp (HStack, Text, RoundedRectangle, ...) and changed by
// modifiers that each return a new View wrapping the old one, so a body
// reads outside in, like the screen:
//
//   HStack(8, {
//     Symbol("folder.fill").frame(18, 18),
//     Text(title).lineLimit(1),
//     Spacer(),
//   })
//   .padding(Edges::leading, 9)
//   .frame({.height = 40})
//   .background(RoundedRectangle(10).fill(card));
//
// A component is any struct with `View body(Ctx&) const`; it converts to a
// View, and its body runs each time the host builds, with view-local state
// and the environment in the Ctx. A body depends only on the component's
// fields, the environment, the observed model fields and the view state it
// reads: a component whose type has `==` standing as an item of a lazy stack
// is not built again while all of these stay the same (its earlier build is
// kept, measured and placed as it was).

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "UI/Animation.hpp"
#include "UI/Color.hpp"
#include "UI/Drop.hpp"
#include "UI/Environment.hpp"
#include "UI/Event.hpp"
#include "UI/Layout.hpp"
#include "UI/Menu.hpp"
#include "UI/Paint.hpp"
#include "UI/Shape.hpp"

namespace ui {

class Builder;
class Ctx;
struct Alert;
class Node;
class View;
struct BuildScope;
using NodePtr = std::unique_ptr<Node>;

// The description behind a View. Subclasses turn it into laid-out nodes.
class ViewNode {
 public:
  virtual ~ViewNode() = default;
  // Appends the nodes this view stands for: none for an empty view, several
  // for a fragment.
  virtual void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const = 0;
  // Whether `other` stands for the same views as this one, given the same
  // environment, model and view state: the very same description, or a
  // component of a type with `==` whose value equals this one's.
  virtual bool sameAs(const ViewNode& other) const { return this == &other; }
};

template <class C>
concept Component = requires(const C& component, Ctx& ctx) {
  { component.body(ctx) } -> std::convertible_to<View>;
};

// Traits a view reports to accessibility.
enum class AccessibilityTraits : unsigned {
  none = 0,
  button = 1,
  selected = 2,
  header = 4,
  image = 8,
  staticText = 16,
  link = 32,
};
constexpr AccessibilityTraits operator|(AccessibilityTraits a, AccessibilityTraits b) {
  return static_cast<AccessibilityTraits>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(AccessibilityTraits set, AccessibilityTraits t) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(t)) == static_cast<unsigned>(t);
}

// How a popover hangs from its view (View::popover).
struct PopoverOptions {
  Edge arrowEdge = Edge::bottom;
  std::optional<Color> background;
};

namespace detail {
// Runs a component's body for the builder; defined with the builder.
void resolveComponent(Builder& builder, const BuildScope& scope, const std::type_info& type, const void* component,
                      View (*body)(const void* component, Ctx& ctx), std::vector<NodePtr>& out);
}  // namespace detail

class View {
 public:
  // An empty view: it stands for nothing at all.
  View() = default;
  explicit View(std::shared_ptr<const ViewNode> node) : node_(std::move(node)) {}
  // A colour is a view that fills what it is offered.
  View(Color color);                    // NOLINT: colours are views
  View(const LinearGradient& gradient);  // NOLINT: so are gradients
  View(const RadialGradient& gradient);  // NOLINT

  template <Component C>
  View(C component);  // NOLINT: components are views

  const std::shared_ptr<const ViewNode>& node() const { return node_; }
  bool isEmpty() const { return node_ == nullptr; }

  // Layout.
  View frame(double width, double height, Alignment alignment = Alignment::center()) const;
  View frame(const Frame& frame) const;
  View padding(double length) const;
  View padding(Edges edges, double length) const;
  View padding(EdgeInsets insets) const;
  View offset(double x, double y) const;
  View layoutPriority(double priority) const;

  // Layers and effects.
  View background(View view, Alignment alignment = Alignment::center()) const;
  View overlay(View view, Alignment alignment = Alignment::center()) const;
  View clipShape(const Shape& shape) const;
  View clipped() const { return clipShape(Shape::rectangle()); }
  View mask(View view, Alignment alignment = Alignment::center()) const;
  View opacity(double opacity) const;
  View shadow(Color color, double radius, double x = 0, double y = 0) const;
  // Drawn turned by `degrees` clockwise about its centre; layout and hit
  // testing keep the unturned frame.
  View rotationEffect(double degrees) const;
  // Drawn scaled by `scale` about `anchor` of its frame, and hit where it is
  // drawn; layout keeps the unscaled frame. A scale of 0 draws and takes
  // nothing.
  View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
  // Drawn blurred: a Gaussian of all four channels, of `radius` twice its
  // deviation (as for shadows), spreading past the frame by about 1.5 radii.
  // What the content draws farther out than that is not shown. Radius 0
  // draws the content as it is.
  View blur(double radius) const;

  // Environment, inherited by everything inside.
  View font(Font font) const;
  View foreground(Paint paint) const;
  View colorScheme(ColorScheme scheme) const;
  // At most `lines` lines of text, the last truncated at the tail; 0: no limit.
  View lineLimit(int lines) const;
  // Where text cut short loses its characters: at the tail (the default) or,
  // for one line, in the middle so that its start and end both stay.
  View truncationMode(Truncation mode) const;
  // How the lines of wrapped text stand across it, and the points added
  // between them.
  View multilineTextAlignment(TextAlignment alignment) const;
  View lineSpacing(double points) const;
  View disabled(bool disabled = true) const;
  // `change` depends on nothing but the environment it is given.
  View transformEnvironment(std::function<void(Environment&)> change) const;
  template <class Key>
  View environment(typename Key::Value value) const {
    return transformEnvironment([value = std::move(value)](Environment& e) { e.set<Key>(value); });
  }

  // Pointer.
  View allowsHitTesting(bool enabled) const;
  // The area that takes the pointer, in place of what is drawn.
  View contentShape(const Shape& shape) const;

  // Input. The host sends pointer events to the topmost node under the
  // pointer that takes it (one that draws there or has a content shape there)
  // and to the views around it.
  //
  // Runs with true when the pointer comes over the view, false when it
  // leaves; whether the window is the key window does not matter. When the
  // pointer moves from a view to one inside it, the outer view stays hovered.
  View onHover(std::function<void(bool hovering)> action) const;
  // Runs when a click goes down and up on the view and no view inside it
  // takes the click: a button inside a row takes its click alone. `count` 2
  // is a double click (its first click is a single one). A disabled view
  // takes its clicks and does nothing.
  View onTap(std::function<void()> action) const { return onTap(1, std::move(action)); }
  View onTap(int count, std::function<void()> action) const;
  // Key presses that the focused text field does not take, tried from the
  // topmost view with a handler outwards; the handler answers whether it took
  // the key.
  View onKey(std::function<bool(const KeyEvent&)> handler) const;
  // A drag source: when the pointer moves a few points with the button held
  // on the view, a drag inside the application begins (DragSession.hpp);
  // `begin` runs then and answers the plain text the drag carries. A press
  // that does not move is still a click.
  View onDrag(std::function<std::string()> begin) const;
  // A drag source whose `begin` answers the whole payload: plain-text items
  // for our own windows and files for other programs (Drop.hpp).
  View onDrag(std::function<DragPayload()> begin) const;
  // A drop target for drags inside the application (Drop.hpp).
  View onDrop(DropDelegate delegate) const;
  // A drop target that takes every drag and runs `perform` on a drop.
  View onDrop(std::function<bool(const DropInfo&)> perform) const;
  // The menu a right click on the view opens at the pointer, built when it
  // opens. An empty menu opens nothing.
  View contextMenu(std::function<Menu()> build) const;
  // Makes the view a menu button: a press on it (unless a view inside takes
  // the click) opens the menu `build` makes then, hanging below the view; a
  // press in the window while it is open only closes it.
  View pullDownMenu(std::function<Menu()> build) const;
  // A press-and-drag with no minimum distance, so that a plain click counts:
  // `changed` runs at the press and at every move while the left button
  // stays down, with the pointer in the view's own coordinates (origin at its
  // top left), also once the pointer has left the view, and the view's size.
  // The view takes the press alone: no click, drag or text selection comes
  // of it.
  View onPressDrag(std::function<void(base::Point location, base::Size size)> changed) const;

  // Presentations, shown by the window in popups of their own (Popup.hpp)
  // while `presented` holds; `dismissed` runs when the user closes them from
  // outside (a click elsewhere, Escape) or answers them, and should make
  // `presented` false.
  //
  // A popover hangs from the view, outside the anchor's `arrowEdge` (bottom:
  // below the view), on the given background (the window's otherwise).
  View popover(bool presented, std::function<void()> dismissed, View content, PopoverOptions options = {}) const;
  // A modal alert over the window.
  View alert(bool presented, std::function<void()> dismissed, const Alert& alert) const;
  // The same, with a "Cancel" button added when no button cancels.
  View confirmationDialog(bool presented, std::function<void()> dismissed, const Alert& alert) const;

  // Animation (Animation.hpp). How the view comes in and goes out when it
  // appears or disappears in an animated change; a fade when not given.
  View transition(Transition transition) const;
  // Comes in through `insertion` and goes out through `removal`.
  View transition(Transition insertion, Transition removal) const;
  // Changes inside this view animate with `animation` in a build in which
  // `value` differs from the build before (withAnimation animates a change
  // wherever it shows).
  template <class T>
  View animation(const Animation& animation, T value) const {
    return animationOf(
        animation, std::any(std::move(value)),
        [](const std::any& a, const std::any& b) { return *std::any_cast<T>(&a) == *std::any_cast<T>(&b); });
  }

  // Runs `action` with the view's size after each build in which it differs
  // from the size of the build before (the first time too).
  View onSizeChange(std::function<void(base::Size size)> action) const;

  // Life cycle. These need a host with a run loop.
  //
  // Runs `action` `delay` seconds after the view first appears, and again
  // after every change of `id`; a change of `id` or the view leaving first
  // cancels the pending run.
  View task(double delay, std::function<void()> action) const { return task({}, delay, std::move(action)); }
  View task(std::string id, double delay, std::function<void()> action) const;
  // Runs `action(old, new)` after a build in which `value` differs from the
  // value of the build before; not for the first value.
  template <class T>
  View onChange(T value, std::function<void(const T& old, const T& now)> action) const {
    return onChangeOf(
        std::any(std::move(value)),
        [](const std::any& a, const std::any& b) { return *std::any_cast<T>(&a) == *std::any_cast<T>(&b); },
        [action = std::move(action)](const std::any& a, const std::any& b) {
          action(*std::any_cast<T>(&a), *std::any_cast<T>(&b));
        });
  }

  // Identity and description.
  // An explicit identity: view state follows it when siblings are reordered.
  View id(std::string id) const;
  View help(std::string text) const;
  View accessibilityLabel(std::string label) const;
  View accessibilityTraits(AccessibilityTraits traits) const;
  // Laid out as usual but neither drawn nor hit.
  View hidden(bool hidden = true) const;

 private:
  View animationOf(const Animation& animation, std::any value,
                   std::function<bool(const std::any&, const std::any&)> equal) const;
  View onChangeOf(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                  std::function<void(const std::any&, const std::any&)> action) const;

  std::shared_ptr<const ViewNode> node_;
};

namespace detail {
template <class C>
class ComponentNode final : public ViewNode {
 public:
  explicit ComponentNode(C component) : component_(std::move(component)) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    resolveComponent(builder, scope, typeid(C), &component_, &ComponentNode::run, out);
  }
  bool sameAs(const ViewNode& other) const override {
    if (this == &other) return true;
    if constexpr (std::equality_comparable<C>) {
      const auto* same = dynamic_cast<const ComponentNode*>(&other);
      return same && same->component_ == component_;
    } else {
      return false;
    }
  }

 private:
  static View run(const void* component, Ctx& ctx) { return static_cast<const C*>(component)->body(ctx); }
  C component_;
};
}  // namespace detail

template <Component C>
View::View(C component) : node_(std::make_shared<detail::ComponentNode<C>>(std::move(component))) {}

}  // namespace ui
