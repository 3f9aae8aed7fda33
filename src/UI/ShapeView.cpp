#include "UI/ShapeView.hpp"

#include <cairo.h>

#include <ostream>

#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/Painter.hpp"

namespace ui {

using base::Rect;
using base::Size;

namespace {

constexpr double kIdealLength = 10;

struct Stroke {
  Paint paint;
  StrokeStyle style;
  bool inside;
};

// The opacity of a paint when it is the same all over.
std::optional<double> evenAlpha(const Paint& paint) {
  if (const Color* color = paint.color()) return color->alpha;
  const std::vector<GradientStop>* stops = nullptr;
  if (const LinearGradient* linear = paint.gradient()) stops = &linear->stops;
  if (const RadialGradient* radial = paint.radialGradient()) stops = &radial->stops;
  if (!stops || stops->empty()) return std::nullopt;
  const double alpha = stops->front().color.alpha;
  for (const GradientStop& stop : *stops) {
    if (stop.color.alpha != alpha) return std::nullopt;
  }
  return alpha;
}

class ShapeNode final : public Node {
 public:
  ShapeNode(std::string path, Shape shape, std::optional<Paint> fill, std::optional<Stroke> stroke)
      : Node(std::move(path)), shape_(shape), fill_(std::move(fill)), stroke_(std::move(stroke)) {}

  std::string_view kind() const override { return "shape"; }
  void describe(std::ostream& out) const override {
    out << " " << shape_;
    if (fill_) out << " fill=" << *fill_;
    if (stroke_) out << (stroke_->inside ? " strokeBorder=" : " stroke=") << stroke_->paint;
  }

  bool staysInFrame() const { return !stroke_ || stroke_->inside; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const ShapeNode*>(&earlier);
    if (!other || !(other->shape_ == shape_) || other->fill_ != fill_ || other->stroke_.has_value() != stroke_.has_value()) {
      return false;
    }
    return !stroke_ || (other->stroke_->paint == stroke_->paint && other->stroke_->style == stroke_->style &&
                        other->stroke_->inside == stroke_->inside);
  }
  // A line on the outline reaches half its width outside.
  std::optional<Rect> ownInk() const override {
    if (staysInFrame()) return frame_;
    const double half = stroke_->style.lineWidth / 2 + 1;
    return frame_.insetBy(-half, -half);
  }
  bool drawsWithinFrame() const override { return staysInFrame(); }
  const Shape& shape() const { return shape_; }

  std::optional<detail::Silhouette> silhouette() const {
    if (!fill_ || fill_->isClear()) return std::nullopt;
    const std::optional<double> alpha = evenAlpha(*fill_);
    if (!alpha) return std::nullopt;
    // A line inside an opaque fill changes nothing of its opacity.
    const bool lineSeen = stroke_ && !stroke_->paint.isClear() && stroke_->style.lineWidth > 0;
    if (lineSeen && !(stroke_->inside && *alpha >= 1)) return std::nullopt;
    return detail::Silhouette{shape_, frame_, *alpha};
  }

 protected:
  Size measure(const Proposal& proposal) override {
    return Size{proposal.width.value_or(kIdealLength), proposal.height.value_or(kIdealLength)};
  }

  void draw(PaintContext& context) const override {
    cairo_t* cr = context.cr;
    if (fill_ && !fill_->isClear()) {
      cairo_new_path(cr);
      shape_.addPath(cr, frame_);
      fill_->setSource(cr, frame_);
      cairo_fill(cr);
    }
    if (stroke_ && !stroke_->paint.isClear() && stroke_->style.lineWidth > 0) {
      const double w = stroke_->style.lineWidth;
      const Rect outline = stroke_->inside ? frame_.insetBy(w / 2, w / 2) : frame_;
      cairo_new_path(cr);
      shape_.addPath(cr, outline);
      stroke_->paint.setSource(cr, frame_);
      cairo_set_line_width(cr, w);
      const std::vector<double>& dash = stroke_->style.dash;
      cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), static_cast<int>(dash.size()), stroke_->style.dashPhase);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    }
  }

  // A filled shape takes the pointer inside its outline; a shape that is
  // only stroked, on its line alone.
  bool drawsAt(base::Point point) const override {
    if (fill_ && !fill_->isClear()) return shape_.contains(frame_, point);
    if (!stroke_ || stroke_->paint.isClear()) return false;
    const double w = stroke_->style.lineWidth;
    const Rect outer = stroke_->inside ? frame_ : frame_.insetBy(-w / 2, -w / 2);
    const Rect inner = stroke_->inside ? frame_.insetBy(w, w) : frame_.insetBy(w / 2, w / 2);
    return shape_.contains(outer, point) && !(inner.width() > 0 && inner.height() > 0 && shape_.contains(inner, point));
  }

 private:
  Shape shape_;
  std::optional<Paint> fill_;
  std::optional<Stroke> stroke_;
};

class ShapeDescription final : public ViewNode {
 public:
  ShapeDescription(Shape shape, std::optional<Paint> fill, std::optional<Stroke> stroke)
      : shape_(shape), fill_(std::move(fill)), stroke_(std::move(stroke)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    std::optional<Paint> fill = fill_;
    if (!fill && !stroke_) fill = scope.env().foregroundOrPrimary();
    out.push_back(builder.make<ShapeNode>(scope, shape_, std::move(fill), stroke_));
  }

 private:
  Shape shape_;
  std::optional<Paint> fill_;
  std::optional<Stroke> stroke_;
};

}  // namespace

bool detail::shapeStaysInFrame(const Node& node) {
  const auto* shape = dynamic_cast<const ShapeNode*>(&node);
  return shape && shape->staysInFrame();
}

std::optional<detail::Silhouette> detail::shapeSilhouette(const Node& node) {
  const auto* shape = dynamic_cast<const ShapeNode*>(&node);
  return shape ? shape->silhouette() : std::nullopt;
}

const Shape* detail::shapeOf(const Node& node) {
  const auto* shape = dynamic_cast<const ShapeNode*>(&node);
  return shape ? &shape->shape() : nullptr;
}

View::View(Color color) : node_(std::make_shared<ShapeDescription>(Shape::rectangle(), Paint(color), std::nullopt)) {}

View::View(const LinearGradient& gradient)
    : node_(std::make_shared<ShapeDescription>(Shape::rectangle(), Paint(gradient), std::nullopt)) {}

View::View(const RadialGradient& gradient)
    : node_(std::make_shared<ShapeDescription>(Shape::rectangle(), Paint(gradient), std::nullopt)) {}

ShapeView::ShapeView(Shape shape)
    : View(std::make_shared<ShapeDescription>(shape, std::nullopt, std::nullopt)), shape_(shape) {}

View ShapeView::fill(Paint paint) const {
  return View(std::make_shared<ShapeDescription>(shape_, std::move(paint), std::nullopt));
}

View ShapeView::stroke(Paint paint, StrokeStyle style) const {
  return View(std::make_shared<ShapeDescription>(shape_, std::nullopt, Stroke{.paint = std::move(paint), .style = std::move(style), .inside = false}));
}

View ShapeView::strokeBorder(Paint paint, StrokeStyle style) const {
  return View(std::make_shared<ShapeDescription>(shape_, std::nullopt, Stroke{.paint = std::move(paint), .style = std::move(style), .inside = true}));
}

ShapeView Rectangle() { return ShapeView(Shape::rectangle()); }
ShapeView RoundedRectangle(double cornerRadius, CornerStyle style) {
  return ShapeView(Shape::roundedRectangle(cornerRadius, style));
}
ShapeView Circle() { return ShapeView(Shape::circle()); }
ShapeView Capsule() { return ShapeView(Shape::capsule()); }
ShapeView Ellipse() { return ShapeView(Shape::ellipse()); }

}  // namespace ui
