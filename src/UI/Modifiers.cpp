// The modifiers of View: small wrapper nodes for what changes layout or
// drawing, and plain attribute or environment changes for the rest.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <ostream>
#include <vector>

#include "UI/Blur.hpp"
#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/Painter.hpp"
#include "UI/View.hpp"

namespace ui {

using base::Point;
using base::Rect;
using base::Size;

using detail::attributed;
using detail::wrapped;

namespace {

// A node that lays out like its one child and changes only how it is drawn.
class PassThroughNode : public Node {
 public:
  PassThroughNode(std::string path, NodePtr child) : Node(std::move(path)) { addChild(std::move(child)); }

 protected:
  Node& child() const { return *children_.front(); }
  Size measure(const Proposal& proposal) override { return child().sizeThatFits(proposal); }
  void arrange(const Rect& visible) override { child().place(frame_, proposal_, visible); }
};

class FrameNode final : public Node {
 public:
  FrameNode(std::string path, NodePtr child, Frame frame) : Node(std::move(path)), spec_(frame) {
    addChild(std::move(child));
  }
  std::string_view kind() const override { return "frame"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsOnlyItsChild() const override { return true; }
  void describe(std::ostream& out) const override {
    auto one = [&](const char* name, const std::optional<double>& v) {
      if (v) out << " " << name << "=" << *v;
    };
    one("width", spec_.width);
    one("height", spec_.height);
    one("minWidth", spec_.minWidth);
    one("idealWidth", spec_.idealWidth);
    one("maxWidth", spec_.maxWidth);
    one("minHeight", spec_.minHeight);
    one("idealHeight", spec_.idealHeight);
    one("maxHeight", spec_.maxHeight);
  }

 protected:
  Size measure(const Proposal& proposal) override { return frameLayoutOf(spec_, proposal, *children_.front()).size; }
  void arrange(const Rect& visible) override {
    const SingleLayout layout = frameLayoutOf(spec_, proposal_, *children_.front());
    children_.front()->place(layout.child.offsetBy(frame_.x(), frame_.y()), layout.offer, visible);
  }

 private:
  Frame spec_;
};

class PaddingNode final : public Node {
 public:
  PaddingNode(std::string path, NodePtr child, EdgeInsets insets) : Node(std::move(path)), insets_(insets) {
    addChild(std::move(child));
  }
  std::string_view kind() const override { return "padding"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsOnlyItsChild() const override { return true; }
  void describe(std::ostream& out) const override {
    out << " " << insets_.top << " " << insets_.leading << " " << insets_.bottom << " " << insets_.trailing;
  }

 protected:
  Size measure(const Proposal& proposal) override {
    return paddingLayoutOf(insets_, proposal, *children_.front()).size;
  }
  void arrange(const Rect& visible) override {
    const SingleLayout layout = paddingLayoutOf(insets_, proposal_, *children_.front());
    children_.front()->place(layout.child.offsetBy(frame_.x(), frame_.y()), layout.offer, visible);
  }

 private:
  EdgeInsets insets_;
};

class OffsetNode final : public PassThroughNode {
 public:
  OffsetNode(std::string path, NodePtr child, double x, double y)
      : PassThroughNode(std::move(path), std::move(child)), x_(x), y_(y) {}
  std::string_view kind() const override { return "offset"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool drawsOnlyItsChild() const override { return true; }
  void describe(std::ostream& out) const override { out << " " << x_ << ", " << y_; }

 protected:
  void arrange(const Rect& visible) override { child().place(frame_.offsetBy(x_, y_), proposal_, visible); }

 private:
  double x_, y_;
};

// A background (drawn behind) or an overlay (drawn over): the primary view
// decides the size; the layer is offered exactly that size and aligned in it.
class LayerNode final : public Node {
 public:
  LayerNode(std::string path, NodePtr primary, NodePtr layer, Alignment alignment, bool behind)
      : Node(std::move(path)), alignment_(alignment), behind_(behind) {
    if (behind) {
      addChild(std::move(layer));
      addChild(std::move(primary));
    } else {
      addChild(std::move(primary));
      addChild(std::move(layer));
    }
  }
  std::string_view kind() const override { return behind_ ? "background" : "overlay"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool drawsWithinFrame() const override { return true; }
  bool layersChildren() const override { return true; }
  bool isLayered() const override { return true; }

 protected:
  Node& primary() const { return *children_[behind_ ? 1 : 0]; }
  Node& layer() const { return *children_[behind_ ? 0 : 1]; }
  Size measure(const Proposal& proposal) override { return primary().sizeThatFits(proposal); }
  void arrange(const Rect& visible) override {
    primary().place(frame_, proposal_, visible);
    const Proposal offer = Proposal::exactly(frame_.size);
    const Size size = layer().sizeThatFits(offer);
    const Point at = alignedOffset(frame_.size, size, alignment_);
    layer().place(Rect{Point{frame_.x() + at.x, frame_.y() + at.y}, size}, offer, visible);
  }

 private:
  Alignment alignment_;
  bool behind_;
};

class ClipNode final : public PassThroughNode {
 public:
  ClipNode(std::string path, NodePtr child, Shape shape) : PassThroughNode(std::move(path), std::move(child)), shape_(shape) {}
  std::string_view kind() const override { return "clip"; }
  const Shape* clipShape() const override { return &shape_; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const ClipNode*>(&earlier);
    return other && other->shape_ == shape_;
  }
  // Another outline changes what shows of the content: at most the frame.
  std::optional<Rect> ownInk() const override { return frame_; }
  void describe(std::ostream& out) const override { out << " " << shape_; }

 protected:
  void draw(PaintContext& context) const override {
    cairo_save(context.cr);
    cairo_new_path(context.cr);
    shape_.addPath(context.cr, frame_);
    cairo_clip(context.cr);
    Node::draw(context);
    cairo_restore(context.cr);
  }
  bool childrenReach(Point point) const override { return shape_.contains(frame_, point); }

 public:
  const Shape& shape() const { return shape_; }

 private:
  Shape shape_;
};

// Content shown only where the mask is opaque. The mask is the second child
// and never takes the pointer.
class MaskNode final : public Node {
 public:
  MaskNode(std::string path, NodePtr content, NodePtr mask, Alignment alignment)
      : Node(std::move(path)), alignment_(alignment) {
    mask->setAllowsHitTesting(false);
    addChild(std::move(content));
    addChild(std::move(mask));
  }
  std::string_view kind() const override { return "mask"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  // Its content shows where it draws; another mask changes all it shows.
  InsideChange insideChange(std::size_t index) const override {
    return index == 0 ? InsideChange::whereDrawn : InsideChange::wholeNode;
  }
  bool acceptsGhosts() const override { return false; }  // its two children are content and mask

 protected:
  Size measure(const Proposal& proposal) override { return children_[0]->sizeThatFits(proposal); }
  void arrange(const Rect& visible) override {
    children_[0]->place(frame_, proposal_, visible);
    const Proposal offer = Proposal::exactly(frame_.size);
    const Size size = children_[1]->sizeThatFits(offer);
    const Point at = alignedOffset(frame_.size, size, alignment_);
    children_[1]->place(Rect{Point{frame_.x() + at.x, frame_.y() + at.y}, size}, offer, visible);
  }
  void draw(PaintContext& context) const override {
    cairo_t* cr = context.cr;
    cairo_save(cr);
    clipToMask(cr);
    cairo_push_group(cr);
    children_[0]->paint(context);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_push_group(cr);
    children_[1]->paint(context);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_set_source(cr, content);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    cairo_restore(cr);
  }

 private:
  // Nothing shows where the mask draws nothing, so both groups need only
  // cover what the mask can draw: without the clip each one is as large as
  // the window. The clip runs along whole device pixels, for the mask's own
  // soft edges to stay as they are.
  void clipToMask(cairo_t* cr) const {
    // Text in a mask keeps no bound, as it always has: no clip may cut a glyph.
    if (const std::optional<Rect> reach = detail::drawnReach(*children_[1], detail::Glyphs::unbounded, true)) {
      detail::clipTo(cr, *reach);
    }
  }

  Alignment alignment_;
};

// Draws its content with an opacity: the node's own appearance opacity
// (Node::paint), so that animations move it like any other.
class OpacityNode final : public PassThroughNode {
 public:
  OpacityNode(std::string path, NodePtr child, double opacity)
      : PassThroughNode(std::move(path), std::move(child)), value_(std::clamp(opacity, 0.0, 1.0)) {
    setAppearance(value_, 1);
  }
  std::string_view kind() const override { return "opacity"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsOnlyItsChild() const override { return true; }
  void describe(std::ostream& out) const override { out << " " << value_; }

 private:
  double value_;
};

// The content of a node drawn on its own, in device pixels, with room
// around its frame for a blur to spread into.
struct Offscreen {
  cairo_surface_t* surface = nullptr;  // ARGB32; null when nothing is seen
  int left = 0;
  int top = 0;
};

template <class Draw>
Offscreen drawOffscreen(PaintContext& context, const Rect& frame, double spread, Draw draw) {
  cairo_t* cr = context.cr;
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  const Rect box = detail::deviceBox(cr, frame);
  Offscreen result;
  result.left = static_cast<int>(std::floor(box.minX() - spread));
  result.top = static_cast<int>(std::floor(box.minY() - spread));
  const int width = static_cast<int>(std::ceil(box.maxX() + spread)) - result.left;
  const int height = static_cast<int>(std::ceil(box.maxY() + spread)) - result.top;
  if (width <= 0 || height <= 0) return result;

  result.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* offscreen = cairo_create(result.surface);
  cairo_matrix_t shifted = matrix;
  shifted.x0 -= result.left;
  shifted.y0 -= result.top;
  cairo_set_matrix(offscreen, &shifted);
  PaintContext inner{offscreen, context.text};
  draw(inner);
  cairo_destroy(offscreen);
  return result;
}

// How many device pixels one point is under `cr`'s matrix.
double deviceScale(cairo_t* cr) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  return std::hypot(matrix.xx, matrix.yx);
}

// What a node's drawing covers, told from the nodes alone when that is one
// outline of one opacity: a filled shape, or content clipped to a shape
// over an opaque background, with lines inside it. None otherwise: then only
// the drawn pixels can tell.
std::optional<detail::Silhouette> silhouetteOf(const Node& node);

bool drawsOnlyItsChild(const Node& node) { return node.children().size() == 1 && node.drawsOnlyItsChild(); }

bool sameOutline(const detail::Silhouette& s, const Shape& shape, const Rect& bounds) {
  return s.shape == shape && s.bounds == bounds;
}

// Whether `node` draws fully opaque all over `shape` in `bounds`.
bool coversOpaquely(const Node& node, const Shape& shape, const Rect& bounds) {
  const Look look = node.look();
  if (node.hidden() || look.opacity < 1 || look.scale != 1) return false;
  const Rect within = bounds.offsetBy(-look.shift.x, -look.shift.y);
  if (detail::shapeOf(node)) {
    const std::optional<detail::Silhouette> s = detail::shapeSilhouette(node);
    return s && s->alpha >= 1 &&
           (sameOutline(*s, shape, within) ||
            (s->shape.kind == Shape::Kind::rectangle && s->bounds.contains(within)));
  }
  if (drawsOnlyItsChild(node)) return coversOpaquely(*node.children().front(), shape, within);
  if (node.layersChildren()) {
    return std::any_of(node.children().begin(), node.children().end(),
                       [&](const NodePtr& child) { return coversOpaquely(*child, shape, within); });
  }
  return false;
}

// Whether `node` draws nothing outside `s`, nor changes its opacity there
// (`s` being opaque): a shape of the same outline that stays inside it.
bool staysWithin(const Node& node, const detail::Silhouette& s) {
  const Look look = node.look();
  if (node.hidden() || look.opacity <= 0) return true;
  const Shape* shape = detail::shapeOf(node);
  return shape && s.alpha >= 1 && detail::shapeStaysInFrame(node) && look.scale == 1 && look.shift.x == 0 &&
         look.shift.y == 0 && *shape == s.shape && node.frame() == s.bounds;
}

std::optional<detail::Silhouette> ownSilhouette(const Node& node) {
  if (detail::shapeOf(node)) return detail::shapeSilhouette(node);
  if (drawsOnlyItsChild(node)) return silhouetteOf(*node.children().front());
  if (const Shape* clip = node.clipShape()) {
    const Shape& shape = *clip;
    const Node& content = *node.children().front();
    if (coversOpaquely(content, shape, node.frame())) return detail::Silhouette{shape, node.frame(), 1};
    std::optional<detail::Silhouette> s = silhouetteOf(content);
    if (!s) return std::nullopt;
    if (sameOutline(*s, shape, node.frame())) return s;
    if (s->shape.kind == Shape::Kind::rectangle && s->bounds.contains(node.frame())) {
      return detail::Silhouette{shape, node.frame(), s->alpha};
    }
    return std::nullopt;
  }
  if (node.isLayered() && node.children().size() == 2) {
    for (int i = 0; i < 2; ++i) {
      std::optional<detail::Silhouette> s = silhouetteOf(*node.children()[i]);
      if (s && staysWithin(*node.children()[1 - i], *s)) return s;
    }
  }
  return std::nullopt;
}

std::optional<detail::Silhouette> silhouetteOf(const Node& node) {
  const Look look = node.look();
  if (node.hidden() || look.opacity <= 0 || look.scale != 1) return std::nullopt;
  std::optional<detail::Silhouette> s = ownSilhouette(node);
  if (!s) return std::nullopt;
  s->alpha = std::min(1.0, s->alpha) * std::min(1.0, look.opacity);
  s->bounds = s->bounds.offsetBy(look.shift.x, look.shift.y);
  return s;
}

// Draws its content over a blurred, offset copy of the content's shape in
// the shadow colour. The blur radius is twice the Gaussian's deviation.
class ShadowNode final : public PassThroughNode {
 public:
  ShadowNode(std::string path, NodePtr child, Color color, double radius, double x, double y)
      : PassThroughNode(std::move(path), std::move(child)), color_(color), radius_(std::max(0.0, radius)), x_(x), y_(y) {}
  std::string_view kind() const override { return "shadow"; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const ShadowNode*>(&earlier);
    return other && other->color_ == color_ && other->radius_ == radius_ && other->x_ == x_ && other->y_ == y_;
  }
  // The shadow spreads past the frame by its blur and its offset.
  std::optional<Rect> ownInk() const override {
    if (color_.alpha <= 0) return Rect{};
    const double spread = std::ceil(radius_ / 2 * 3) + 2;
    const Rect moved = frame_.offsetBy(x_, y_).insetBy(-spread, -spread);
    return frame_.united(moved);
  }
  // The shadow is made from what the content draws.
  InsideChange insideChange(std::size_t) const override {
    return color_.alpha <= 0 ? InsideChange::whereDrawn : InsideChange::wholeNode;
  }
  void describe(std::ostream& out) const override {
    out << " " << color_ << " radius=" << radius_ << " x=" << x_ << " y=" << y_;
  }

 protected:
  void draw(PaintContext& context) const override {
    if (color_.alpha <= 0) {
      Node::draw(context);
      return;
    }
    if (drawOutlineShadow(context)) return;
    cairo_t* cr = context.cr;
    // The blur and the offset in device pixels, turned and scaled with the content.
    const double sigma = radius_ / 2 * deviceScale(cr);
    const Offscreen content = drawOffscreen(context, frame_, std::ceil(sigma * 3) + 1,
                                            [this](PaintContext& inner) { Node::draw(inner); });
    if (!content.surface) return;

    double dx = x_, dy = y_;
    cairo_user_to_device_distance(cr, &dx, &dy);
    cairo_surface_t* shadow = detail::shadowMasks().blurred(content.surface, sigma);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color_.red, color_.green, color_.blue, color_.alpha);
    cairo_mask_surface(cr, shadow, content.left + dx, content.top + dy);
    cairo_set_source_surface(cr, content.surface, content.left, content.top);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(shadow);
    cairo_surface_destroy(content.surface);
  }

 private:
  // The shadow of content that is one plain outline, made from the outline
  // instead of the drawn pixels, then the content drawn straight over it:
  // nothing drawn twice, and no large blur while the content moves or
  // grows. Only where the content is neither turned nor stretched more one
  // way than the other.
  bool drawOutlineShadow(PaintContext& context) const {
    cairo_t* cr = context.cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return false;
    const std::optional<detail::Silhouette> s = silhouetteOf(child());
    if (!s || !detail::OutlineShadows::draws(s->shape)) return false;
    if (s->alpha > 0) {
      Shape shape = s->shape;
      shape.cornerRadius *= m.xx;
      const Rect device(m.xx * s->bounds.x() + m.x0, m.yy * s->bounds.y() + m.y0, m.xx * s->bounds.width(),
                        m.yy * s->bounds.height());
      const detail::OutlineShadows::Mask mask = detail::outlineShadows().mask(shape, device, radius_ / 2 * m.xx);
      if (mask.surface) {
        double dx = x_, dy = y_;
        cairo_user_to_device_distance(cr, &dx, &dy);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        if (s->alpha >= 1) hideUnderOpaque(cr, shape, device);
        cairo_set_source_rgba(cr, color_.red, color_.green, color_.blue, color_.alpha * s->alpha);
        cairo_mask_surface(cr, mask.surface, mask.left + dx, mask.top + dy);
        cairo_restore(cr);
        cairo_surface_destroy(mask.surface);
      }
    }
    Node::draw(context);
    return true;
  }

  // Clips out the whole pixels inside `shape` in `bounds` (device pixels)
  // away from its corners: the content is opaque there and hides the
  // shadow, so compositing it there would be work for nothing.
  static void hideUnderOpaque(cairo_t* cr, const Shape& shape, const Rect& bounds) {
    const double shorter = std::min(bounds.width(), bounds.height());
    double corner = 0;
    switch (shape.kind) {
      case Shape::Kind::rectangle: break;
      case Shape::Kind::roundedRectangle:
        corner = std::min(shorter / 2, std::max(0.0, shape.cornerRadius) * Shape::continuousExtent);
        break;
      default: corner = shorter / 2; break;
    }
    const double left = std::ceil(bounds.minX() + corner), right = std::floor(bounds.maxX() - corner);
    const double top = std::ceil(bounds.minY() + corner), bottom = std::floor(bounds.maxY() - corner);
    if (right - left < 1 || bottom - top < 1) return;
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    x1 = std::floor(x1);
    y1 = std::floor(y1);
    cairo_new_path(cr);
    cairo_rectangle(cr, x1, y1, std::ceil(x2) - x1, std::ceil(y2) - y1);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }

  Color color_;
  double radius_, x_, y_;
};

// Draws its content blurred: drawn on its own with room around it, blurred
// (the same blur as shadows, all four channels), and painted back.
class BlurNode final : public PassThroughNode {
 public:
  BlurNode(std::string path, NodePtr child, double radius)
      : PassThroughNode(std::move(path), std::move(child)), radius_(std::isfinite(radius) ? std::max(0.0, radius) : 0) {}
  std::string_view kind() const override { return "blur"; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const BlurNode*>(&earlier);
    return other && other->radius_ == radius_;
  }
  // The blur spreads the content past the frame.
  std::optional<Rect> ownInk() const override {
    const double spread = std::ceil(radius_ / 2 * 3) + 2;
    return frame_.insetBy(-spread, -spread);
  }
  InsideChange insideChange(std::size_t) const override { return InsideChange::wholeNode; }
  void describe(std::ostream& out) const override { out << " " << radius_; }

 protected:
  void draw(PaintContext& context) const override {
    const double sigma = radius_ / 2 * deviceScale(context.cr);
    if (sigma < 0.1) {  // less than the blur can show
      Node::draw(context);
      return;
    }
    const Offscreen content = drawOffscreen(context, frame_, std::ceil(sigma * 3) + 1,
                                            [this](PaintContext& inner) { Node::draw(inner); });
    if (!content.surface) return;
    cairo_surface_t* blurred = detail::blurredLayers().blurred(content.surface, sigma);
    cairo_t* cr = context.cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, blurred, content.left, content.top);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(blurred);
    cairo_surface_destroy(content.surface);
  }

 private:
  double radius_;
};

// Draws its content turned about the centre of its frame; layout and hit
// testing keep the unturned frame.
class RotationNode final : public PassThroughNode {
 public:
  RotationNode(std::string path, NodePtr child, double degrees)
      : PassThroughNode(std::move(path), std::move(child)), degrees_(degrees) {}
  std::string_view kind() const override { return "rotation"; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const RotationNode*>(&earlier);
    return other && other->degrees_ == degrees_;
  }
  std::optional<Rect> ownInk() const override {
    if (degrees_ == 0) return Rect{};
    return std::nullopt;
  }
  InsideChange insideChange(std::size_t) const override {
    return degrees_ == 0 ? InsideChange::whereDrawn : InsideChange::anywhere;
  }
  void describe(std::ostream& out) const override { out << " " << degrees_; }

 protected:
  void draw(PaintContext& context) const override {
    if (degrees_ == 0) {
      Node::draw(context);
      return;
    }
    cairo_t* cr = context.cr;
    const Point c = frame_.center();
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    // y points down, so a positive angle turns clockwise on the screen.
    cairo_rotate(cr, degrees_ * std::numbers::pi / 180);
    cairo_translate(cr, -c.x, -c.y);
    Node::draw(context);
    cairo_restore(cr);
  }

 private:
  double degrees_;
};

// Draws its content scaled about a unit point of its frame, and takes the
// pointer where the content is drawn; layout keeps the unscaled frame.
class ScaleNode final : public PassThroughNode {
 public:
  ScaleNode(std::string path, NodePtr child, double scale, UnitPoint anchor)
      : PassThroughNode(std::move(path), std::move(child)), scale_(drawable(scale)), anchor_(anchor) {}
  std::string_view kind() const override { return "scale"; }
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const ScaleNode*>(&earlier);
    return other && other->scale_ == scale_ && other->anchor_ == anchor_;
  }
  std::optional<Rect> ownInk() const override {
    if (scale_ == 1) return Rect{};
    return std::nullopt;
  }
  InsideChange insideChange(std::size_t) const override {
    return scale_ == 1 ? InsideChange::whereDrawn : InsideChange::anywhere;
  }
  void describe(std::ostream& out) const override { out << " " << scale_ << " at " << anchor_.x << ", " << anchor_.y; }

 protected:
  void draw(PaintContext& context) const override {
    if (scale_ == 1) {
      Node::draw(context);
      return;
    }
    if (scale_ == 0) return;
    cairo_t* cr = context.cr;
    const Point a = anchorPoint();
    cairo_save(cr);
    cairo_translate(cr, a.x, a.y);
    cairo_scale(cr, scale_, scale_);
    cairo_translate(cr, -a.x, -a.y);
    Node::draw(context);
    cairo_restore(cr);
  }
  // What shows of the content, in its own unscaled coordinates: a shrunk
  // view shows more of itself, so lazy content inside builds more.
  void arrange(const Rect& visible) override {
    if (scale_ <= 0) {
      child().place(frame_, proposal_, visible);
      return;
    }
    const Point a = anchorPoint();
    const Rect shown(a.x + (visible.x() - a.x) / scale_, a.y + (visible.y() - a.y) / scale_,
                     visible.width() / scale_, visible.height() / scale_);
    child().place(frame_, proposal_, shown);
  }
  std::optional<Point> pointInChildren(Point point) const override {
    if (scale_ == 0) return std::nullopt;
    const Point a = anchorPoint();
    return Point{a.x + (point.x - a.x) / scale_, a.y + (point.y - a.y) / scale_};
  }

 private:
  // A scale too small for cairo to invert (or not a number) would put the
  // whole window's context into its error state: such a view is not drawn.
  static double drawable(double scale) { return std::isfinite(scale) && std::abs(scale) >= 1e-6 ? scale : 0; }

  Point anchorPoint() const {
    return Point{frame_.x() + anchor_.x * frame_.width(), frame_.y() + anchor_.y * frame_.height()};
  }

  double scale_;
  UnitPoint anchor_;
};

// A modifier that changes the environment for its content.
class EnvironmentModifier final : public ViewNode {
 public:
  EnvironmentModifier(View content, std::function<void(Environment&)> change)
      : content_(std::move(content)), change_(std::move(change)) {}
  // The change depends on nothing but what it is given: the environment
  // made last time serves again for the same one, and stays the very same
  // value for what compares environments (a lazy stack keeping its rows).
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    if (!given_ || !(*given_ == scope.env())) {
      Environment environment = scope.env();
      change_(environment);
      given_ = scope.environment;
      made_ = std::make_shared<const Environment>(std::move(environment));
    }
    builder.resolve(content_, BuildScope{scope.path, made_, scope.stackAxis}, out);
  }

 private:
  View content_;
  std::function<void(Environment&)> change_;
  mutable std::shared_ptr<const Environment> given_;
  mutable std::shared_ptr<const Environment> made_;
};

class IdModifier final : public ViewNode {
 public:
  IdModifier(View content, std::string id) : content_(std::move(content)), id_(std::move(id)) {}
  const std::string& id() const { return id_; }
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    const std::size_t first = out.size();
    builder.resolve(content_, scope.renamed(idElement(id_)), out);
    for (std::size_t i = first; i < out.size(); ++i) out[i]->setExplicitId(id_);
  }

 private:
  View content_;
  std::string id_;
};

}  // namespace

std::string detail::declaredId(const View& view) {
  if (const auto* modifier = dynamic_cast<const IdModifier*>(view.node().get())) return modifier->id();
  return {};
}

View View::frame(double width, double height, Alignment alignment) const {
  return frame(Frame{.width = width, .height = height, .alignment = alignment});
}

View View::frame(const Frame& spec) const {
  const bool fixed = spec.width || spec.height;
  const bool flexible = spec.minWidth || spec.idealWidth || spec.maxWidth || spec.minHeight || spec.idealHeight ||
                        spec.maxHeight;
  QV_CHECK(!(fixed && flexible));  // a frame is either fixed or flexible
  return wrapped(*this, [spec](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<FrameNode>(scope, std::move(node), spec);
  });
}

View View::padding(double length) const { return padding(EdgeInsets{length, length, length, length}); }

View View::padding(Edges edges, double length) const { return padding(insets(edges, length)); }

View View::padding(EdgeInsets e) const {
  return wrapped(*this, [e](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<PaddingNode>(scope, std::move(node), e);
  });
}

View View::offset(double x, double y) const {
  return wrapped(*this, [x, y](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<OffsetNode>(scope, std::move(node), x, y);
  });
}

View View::layoutPriority(double priority) const {
  return attributed(*this, [priority](Node& node) { node.setLayoutPriority(priority); });
}

View View::background(View view, Alignment alignment) const {
  return wrapped(*this, [view = std::move(view), alignment](Builder& builder, const BuildScope& scope,
                                                            NodePtr node) -> NodePtr {
    NodePtr layer = builder.resolveOne(view, scope.child("background").inStack(std::nullopt));
    return builder.make<LayerNode>(scope, std::move(node), std::move(layer), alignment, true);
  });
}

View View::overlay(View view, Alignment alignment) const {
  return wrapped(*this, [view = std::move(view), alignment](Builder& builder, const BuildScope& scope,
                                                            NodePtr node) -> NodePtr {
    NodePtr layer = builder.resolveOne(view, scope.child("overlay").inStack(std::nullopt));
    return builder.make<LayerNode>(scope, std::move(node), std::move(layer), alignment, false);
  });
}

View View::clipShape(const Shape& shape) const {
  return wrapped(*this, [shape](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<ClipNode>(scope, std::move(node), shape);
  });
}

View View::mask(View view, Alignment alignment) const {
  return wrapped(*this, [view = std::move(view), alignment](Builder& builder, const BuildScope& scope,
                                                            NodePtr node) -> NodePtr {
    NodePtr mask = builder.resolveOne(view, scope.child("mask").inStack(std::nullopt));
    return builder.make<MaskNode>(scope, std::move(node), std::move(mask), alignment);
  });
}

View View::opacity(double opacity) const {
  return wrapped(*this, [opacity](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<OpacityNode>(scope, std::move(node), opacity);
  });
}

View View::shadow(Color color, double radius, double x, double y) const {
  return wrapped(*this, [=](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<ShadowNode>(scope, std::move(node), color, radius, x, y);
  });
}

View View::rotationEffect(double degrees) const {
  return wrapped(*this, [=](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<RotationNode>(scope, std::move(node), degrees);
  });
}

View View::blur(double radius) const {
  return wrapped(*this, [=](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<BlurNode>(scope, std::move(node), radius);
  });
}

View View::scaleEffect(double scale, UnitPoint anchor) const {
  return wrapped(*this, [=](Builder& builder, const BuildScope& scope, NodePtr node) -> NodePtr {
    return builder.make<ScaleNode>(scope, std::move(node), scale, anchor);
  });
}

View View::transformEnvironment(std::function<void(Environment&)> change) const {
  return View(std::make_shared<EnvironmentModifier>(*this, std::move(change)));
}

View View::font(Font font) const {
  return transformEnvironment([font = std::move(font)](Environment& e) { e.font = font; });
}

View View::foreground(Paint paint) const {
  return transformEnvironment([paint = std::move(paint)](Environment& e) { e.foreground = paint; });
}

View View::colorScheme(ColorScheme scheme) const {
  return transformEnvironment([scheme](Environment& e) { e.colorScheme = scheme; });
}

View View::lineLimit(int lines) const {
  return transformEnvironment([lines](Environment& e) { e.lineLimit = std::max(0, lines); });
}

View View::truncationMode(Truncation mode) const {
  return transformEnvironment([mode](Environment& e) { e.truncation = mode; });
}

View View::multilineTextAlignment(TextAlignment alignment) const {
  return transformEnvironment([alignment](Environment& e) { e.textAlignment = alignment; });
}

View View::lineSpacing(double points) const {
  return transformEnvironment([points](Environment& e) { e.lineSpacing = std::max(0.0, points); });
}

View View::disabled(bool disabled) const {
  if (!disabled) return *this;
  return transformEnvironment([](Environment& e) { e.enabled = false; });
}

View View::allowsHitTesting(bool enabled) const {
  return attributed(*this, [enabled](Node& node) { node.setAllowsHitTesting(enabled); });
}

View View::contentShape(const Shape& shape) const {
  return attributed(*this, [shape](Node& node) { node.setContentShape(shape); });
}

View View::id(std::string id) const { return View(std::make_shared<IdModifier>(*this, std::move(id))); }

View View::help(std::string text) const {
  return attributed(*this, [text = std::move(text)](Node& node) { node.setHelp(text); });
}

View View::accessibilityLabel(std::string label) const {
  return attributed(*this, [label = std::move(label)](Node& node) { node.setAccessibilityLabel(label); });
}

View View::accessibilityTraits(AccessibilityTraits traits) const {
  return attributed(*this, [traits](Node& node) { node.setAccessibilityTraits(traits); });
}

View View::hidden(bool hidden) const {
  if (!hidden) return *this;
  return attributed(*this, [](Node& node) { node.setHidden(true); });
}

}  // namespace ui
