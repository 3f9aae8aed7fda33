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
// and the environment in the Ctx.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "UI/Color.hpp"
#include "UI/Environment.hpp"
#include "UI/Layout.hpp"
#include "UI/Paint.hpp"
#include "UI/Shape.hpp"

namespace ui {

class Builder;
class Ctx;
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

  // Environment, inherited by everything inside.
  View font(Font font) const;
  View foreground(Paint paint) const;
  View colorScheme(ColorScheme scheme) const;
  // At most `lines` lines of text, the last truncated at the tail; 0: no limit.
  View lineLimit(int lines) const;
  View disabled(bool disabled = true) const;
  View transformEnvironment(std::function<void(Environment&)> change) const;
  template <class Key>
  View environment(typename Key::Value value) const {
    return transformEnvironment([value = std::move(value)](Environment& e) { e.set<Key>(value); });
  }

  // Pointer.
  View allowsHitTesting(bool enabled) const;
  // The area that takes the pointer, in place of what is drawn.
  View contentShape(const Shape& shape) const;

  // Identity and description.
  // An explicit identity: view state follows it when siblings are reordered.
  View id(std::string id) const;
  View help(std::string text) const;
  View accessibilityLabel(std::string label) const;
  View accessibilityTraits(AccessibilityTraits traits) const;
  // Laid out as usual but neither drawn nor hit.
  View hidden(bool hidden = true) const;

 private:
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

 private:
  static View run(const void* component, Ctx& ctx) { return static_cast<const C*>(component)->body(ctx); }
  C component_;
};
}  // namespace detail

template <Component C>
View::View(C component) : node_(std::make_shared<detail::ComponentNode<C>>(std::move(component))) {}

}  // namespace ui
