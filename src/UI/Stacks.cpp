/*
 * Provides stacks, layered stacks, spacers and dividers in two stages. The public functions store
 * their arguments in view descriptions; resolving a description makes a node, then resolves the
 * child views in a scope that carries the stack's axis and moves the resulting nodes into it.
 * Spacers and dividers take their direction from that scope, so the same view runs differently
 * depending on where it stands. Nodes first measure themselves against a proposal, then arrange
 * their children from the matching layout function. Other code that already has finished nodes can
 * wrap them in the same node types through the `detail` functions.
 */
#include "UI/Stacks.hpp"

#include <cairo.h>

#include <ostream>

#include "UI/Internal.hpp"
#include "UI/Painter.hpp"

namespace ui {

using base::Rect;
using base::Size;

namespace {

// Serves both directions, with `axis_` choosing between them. It paints nothing of its own, so its
// own ink is an empty rectangle and the comparison with an earlier node is left to
// `drawsNothingOwn`.
class StackNode final : public Node {
 public:
  StackNode(std::string path, Axis axis, double spacing, Alignment alignment)
      : Node(std::move(path)), axis_(axis), spacing_(spacing), alignment_(alignment) {}

  std::string_view kind() const override { return axis_ == Axis::horizontal ? "hstack" : "vstack"; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  void describe(std::ostream& out) const override {
    // Spacing is printed only when it differs from the default of 8, so a stack made with 0 shows
    // " spacing=0" and an ordinary one shows nothing.
    if (spacing_ != kDefaultSpacing) out << " spacing=" << spacing_;
  }

 protected:
  Size measure(const Proposal& proposal) override {
    return stackSize(axis_, proposal, spacing_, alignment_, detail::measurables(children_));
  }
  // Lays out from `proposal_` with the same axis, spacing and alignment that `measure` uses; keep
  // the two calls in step, or children will not match the measured size. Of the frame only the
  // origin is used here. `offers` is filled by the layout and tells `placeAll` what each child was
  // proposed.
  void arrange(const Rect& visible) override {
    std::vector<Proposal> offers;
    const LayoutResult layout =
        stackLayout(axis_, proposal_, spacing_, alignment_, detail::measurables(children_), &offers);
    detail::placeAll(children_, layout, offers, frame_.origin, visible);
  }

 private:
  Axis axis_;
  double spacing_;
  Alignment alignment_;
};

class ZStackNode final : public Node {
 public:
  ZStackNode(std::string path, Alignment alignment) : Node(std::move(path)), alignment_(alignment) {}
  std::string_view kind() const override { return "zstack"; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool layersChildren() const override { return true; }

 protected:
  Size measure(const Proposal& proposal) override {
    return zstackSize(proposal, detail::measurables(children_));
  }
  void arrange(const Rect& visible) override {
    std::vector<Proposal> offers;
    const LayoutResult layout = zstackLayout(proposal_, alignment_, detail::measurables(children_), &offers);
    detail::placeAll(children_, layout, offers, frame_.origin, visible);
  }
  // Paints children from first to last, so later ones lie on top.
  void draw(PaintContext& context) const override {
    for (std::size_t i = 0; i < children_.size(); ++i) {
      // A true result means this child and the next are both dealt with, so both are skipped: of
      // three children, a merged 0 and 1 leave only 2 to paint. On false nothing has been drawn;
      // this child is painted alone and the next one gets its own try with its successor.
      if (i + 1 < children_.size() && detail::paintOverOpaqueBase(*children_[i], *children_[i + 1], context)) {
        ++i;
        continue;
      }
      children_[i]->paint(context);
    }
  }

 private:
  Alignment alignment_;
};

class EmptyNode final : public Node {
 public:
  using Node::Node;
  std::string_view kind() const override { return "empty"; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }

 protected:
  Size measure(const Proposal&) override { return {}; }
};

class SpacerNode final : public Node {
 public:
  SpacerNode(std::string path, std::optional<Axis> axis, double minLength)
      : Node(std::move(path)), axis_(axis), minLength_(minLength) {}
  std::string_view kind() const override { return "spacer"; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool isSpacer() const override { return true; }

 protected:
  Size measure(const Proposal& proposal) override {
    // The minimum wins over a smaller offer: with a minimum of 8, an offer of 30 gives 30, while
    // an offer of 3 or none gives 8. A spacer can therefore be larger than what it was offered.
    auto along = [&](std::optional<double> p) { return p ? std::max(*p, minLength_) : minLength_; };
    if (!axis_) return Size{along(proposal.width), along(proposal.height)};
    const double length = along(proposal.along(*axis_));
    // The size across the stack is 0, so a spacer never makes its stack thicker.
    return *axis_ == Axis::horizontal ? Size{length, 0} : Size{0, length};
  }

 private:
  std::optional<Axis> axis_;
  double minLength_;
};

class DividerNode final : public Node {
 public:
  DividerNode(std::string path, Axis across, Color color) : Node(std::move(path)), across_(across), color_(color) {}
  std::string_view kind() const override { return "divider"; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const DividerNode*>(&earlier);
    // The direction is left out because drawing depends only on the colour and `frame_`. Another
    // kind of node fails the cast and counts as different.
    return other && other->color_ == color_;
  }

 protected:
  // A divider in a horizontal stack is a vertical line, and the reverse.
  Size measure(const Proposal& proposal) override {
    // The thickness is fixed at 1 and the length is whatever is offered: a height of 40 gives 1 ×
    // 40. With no offer the length is 0, so the line asks for no room across the stack.
    if (across_ == Axis::horizontal) return Size{1, proposal.height.value_or(0)};
    return Size{proposal.width.value_or(0), 1};
  }
  void draw(PaintContext& context) const override {
    cairo_set_source_rgba(context.cr, color_.red, color_.green, color_.blue, color_.alpha);
    cairo_rectangle(context.cr, frame_.x(), frame_.y(), frame_.width(), frame_.height());
    cairo_fill(context.cr);
  }
  bool drawsAt(base::Point point) const override { return frame_.contains(point); }

 private:
  // The axis of the surrounding stack, not the direction of the line.
  Axis across_;
  Color color_;
};

class StackView final : public ViewNode {
 public:
  StackView(Axis axis, double spacing, Alignment alignment, std::vector<View> children)
      : axis_(axis), spacing_(spacing), alignment_(alignment), children_(std::move(children)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    auto node = builder.make<StackNode>(scope, axis_, spacing_, alignment_);
    std::vector<NodePtr> children;
    // Children are collected apart from `out`, so that the parent receives the stack alone and not
    // its contents as well.
    builder.resolveChildren(children_, scope.inStack(axis_), children);
    for (NodePtr& child : children) node->addChild(std::move(child));
    out.push_back(std::move(node));
  }

 private:
  Axis axis_;
  double spacing_;
  Alignment alignment_;
  std::vector<View> children_;
};

class ZStackView final : public ViewNode {
 public:
  ZStackView(Alignment alignment, std::vector<View> children) : alignment_(alignment), children_(std::move(children)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    auto node = builder.make<ZStackNode>(scope, alignment_);
    std::vector<NodePtr> children;
    // Clears the axis of any outer stack: a spacer in a ZStack inside an HStack spreads both ways
    // instead of only sideways.
    builder.resolveChildren(children_, scope.inStack(std::nullopt), children);
    for (NodePtr& child : children) node->addChild(std::move(child));
    out.push_back(std::move(node));
  }

 private:
  Alignment alignment_;
  std::vector<View> children_;
};

class SpacerView final : public ViewNode {
 public:
  explicit SpacerView(double minLength) : minLength_(minLength) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    out.push_back(builder.make<SpacerNode>(scope, scope.stackAxis, minLength_));
  }

 private:
  double minLength_;
};

class DividerView final : public ViewNode {
 public:
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    // An empty `stackAxis` compares unequal to horizontal, so outside a horizontal or vertical
    // stack the divider becomes a horizontal line.
    const Axis across = scope.stackAxis == Axis::horizontal ? Axis::horizontal : Axis::vertical;
    out.push_back(builder.make<DividerNode>(scope, across, scope.env().separator()));
  }
};

// A stack takes an alignment for its cross axis only; the other half is filled with center to make
// the full `Alignment` that the node holds.
Alignment crossAlignment(VerticalAlignment v) { return Alignment{HorizontalAlignment::center, v}; }
Alignment crossAlignment(HorizontalAlignment h) { return Alignment{h, VerticalAlignment::center}; }

}  // namespace

namespace detail {

NodePtr makeEmptyNode(const BuildScope& scope) { return std::make_unique<EmptyNode>(scope.path); }

// Takes over nodes that are already built, bottom layer first, and bypasses the builder by using
// the scope's path directly.
NodePtr makeLayers(const BuildScope& scope, std::vector<NodePtr> layers) {
  auto node = std::make_unique<ZStackNode>(scope.path, Alignment::center());
  for (NodePtr& layer : layers) node->addChild(std::move(layer));
  return node;
}

NodePtr makeColumn(const BuildScope& scope, double spacing, std::vector<NodePtr> rows) {
  return makeLine(scope, Axis::vertical, spacing, std::move(rows));
}

// Moves finished nodes into a stack in the order given, centred across it. An empty list gives a
// stack without children.
NodePtr makeLine(const BuildScope& scope, Axis axis, double spacing, std::vector<NodePtr> nodes) {
  auto node = std::make_unique<StackNode>(scope.path, axis, spacing, Alignment::center());
  for (NodePtr& n : nodes) node->addChild(std::move(n));
  return node;
}

}  // namespace detail

View HStack(std::vector<View> children) { return HStack(VerticalAlignment::center, kDefaultSpacing, std::move(children)); }
View HStack(double spacing, std::vector<View> children) {
  return HStack(VerticalAlignment::center, spacing, std::move(children));
}
View HStack(VerticalAlignment alignment, double spacing, std::vector<View> children) {
  return View(std::make_shared<StackView>(Axis::horizontal, spacing, crossAlignment(alignment), std::move(children)));
}

View VStack(std::vector<View> children) {
  return VStack(HorizontalAlignment::center, kDefaultSpacing, std::move(children));
}
View VStack(double spacing, std::vector<View> children) {
  return VStack(HorizontalAlignment::center, spacing, std::move(children));
}
View VStack(HorizontalAlignment alignment, double spacing, std::vector<View> children) {
  return View(std::make_shared<StackView>(Axis::vertical, spacing, crossAlignment(alignment), std::move(children)));
}

View ZStack(std::vector<View> children) { return ZStack(Alignment::center(), std::move(children)); }
View ZStack(Alignment alignment, std::vector<View> children) {
  return View(std::make_shared<ZStackView>(alignment, std::move(children)));
}

View Spacer(double minLength) { return View(std::make_shared<SpacerView>(minLength)); }

// Holds neither direction nor colour; both are looked up in the scope when the view is resolved.
View Divider() { return View(std::make_shared<DividerView>()); }

}  // namespace ui
