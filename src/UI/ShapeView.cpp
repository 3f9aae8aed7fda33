#include "UI/ShapeView.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <ostream>
#include <vector>

#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/Painter.hpp"

namespace ui {

using base::Rect;
using base::Size;

namespace {

constexpr double kIdealLength = 10;
// What a new cairo context flattens curves to.
constexpr double kDefaultTolerance = 0.1;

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

bool whole(double v) { return v == std::floor(v); }

using ClipList = std::unique_ptr<cairo_rectangle_list_t, void (*)(cairo_rectangle_list_t*)>;

// The rectangles `cr` clips to when they are whole pixels under a plain
// translation by whole pixels (left in `m`); nothing otherwise.
ClipList wholePixelClip(cairo_t* cr, cairo_matrix_t& m) {
  ClipList none(nullptr, cairo_rectangle_list_destroy);
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !whole(m.x0) || !whole(m.y0)) return none;
  ClipList clip(cairo_copy_clip_rectangle_list(cr), cairo_rectangle_list_destroy);
  if (clip->status != CAIRO_STATUS_SUCCESS) return none;
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    if (!whole(r.x) || !whole(r.y) || !whole(r.width) || !whole(r.height)) return none;
  }
  return clip;
}

// Whether what `cr` clips to is whole pixels of a plain translation: then a
// fill and a copy of its coverage put down the same pixels.
bool sharpClip(cairo_t* cr) {
  cairo_matrix_t m;
  return wholePixelClip(cr, m) != nullptr;
}

// How much of each pixel a small shape covers, kept by its outline and size:
// a list shows the same small shape on every row, and putting its coverage
// down again costs a fraction of finding it again. Painting happens on one
// thread.
class CoverageCache {
 public:
  // The coverage of `shape` filling a frame of `size` at whole pixels, or
  // null when it is too large to keep.
  cairo_surface_t* coverage(const Shape& shape, Size size) {
    if (size.width > kLargest || size.height > kLargest || size.width <= 0 || size.height <= 0) return nullptr;
    for (const Entry& entry : entries_) {
      if (entry.shape == shape && entry.size == size) return entry.mask.get();
    }
    if (entries_.size() >= kKept) entries_.erase(entries_.begin());
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(std::ceil(size.width)),
                                                       static_cast<int>(std::ceil(size.height)));
    cairo_t* cr = cairo_create(mask);
    shape.addPath(cr, Rect{{0, 0}, size});
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    entries_.push_back(Entry{shape, size, {mask, cairo_surface_destroy}});
    return mask;
  }

 private:
  static constexpr double kLargest = 64;
  static constexpr std::size_t kKept = 16;
  struct Entry {
    Shape shape;
    Size size;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> mask;
  };
  std::vector<Entry> entries_;
};

CoverageCache& coverageCache() {
  thread_local CoverageCache cache;
  return cache;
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
  const std::optional<Paint>& fill() const { return fill_; }
  bool strokeSeen() const { return stroke_ && !stroke_->paint.isClear() && stroke_->style.lineWidth > 0; }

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
    if (fill_ && !fill_->isClear() && !fillFromCoverage(cr)) {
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

  // A small curved shape of one colour at whole pixels is filled by putting
  // down the coverage kept from the last one like it: the same pixels as
  // filling its outline.
  bool fillFromCoverage(cairo_t* cr) const {
    const Color* color = fill_->color();
    if (!color || shape_.kind == Shape::Kind::rectangle || !whole(frame_.x()) || !whole(frame_.y()) ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT ||
        cairo_get_fill_rule(cr) != CAIRO_FILL_RULE_WINDING || cairo_get_tolerance(cr) != kDefaultTolerance ||
        !sharpClip(cr)) {
      return false;
    }
    cairo_surface_t* mask = coverageCache().coverage(shape_, frame_.size);
    if (!mask) return false;
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha);
    cairo_mask_surface(cr, mask, frame_.x(), frame_.y());
    return true;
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

// A node drawn as it is, at its place: not hidden, faded, scaled or shifted.
bool drawnPlainly(const Node& node) {
  const Look look = node.look();
  return !node.hidden() && look.opacity >= 1 && look.scale == 1 && look.shift.x == 0 && look.shift.y == 0;
}

// The filled rectangle a node draws and nothing else, through wrappers that
// only draw their one child.
const ShapeNode* plainRectangle(const Node* node) {
  while (node && drawnPlainly(*node) && node->children().size() == 1 && node->drawsOnlyItsChild()) {
    node = node->children().front().get();
  }
  const auto* shape = dynamic_cast<const ShapeNode*>(node);
  if (!shape || !drawnPlainly(*shape) || shape->shape().kind != Shape::Kind::rectangle || shape->strokeSeen() ||
      !shape->fill()) {
    return nullptr;
  }
  return shape;
}

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "a row of pixels is filled as wide characters");

// Puts each row of `column` (opaque, one pixel wide) across `area` (user
// space, whole pixels under the translation `m`) straight into the pixels of
// an image target, inside the clip's rectangles: the same pixels as copying
// it, without a pass per pixel. False, with nothing drawn, for other targets.
bool copyAcross(cairo_t* cr, cairo_surface_t* column, const Rect& area, const cairo_matrix_t& m,
                const cairo_rectangle_list_t& clip) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  if (scaleX != 1 || scaleY != 1 || !whole(offsetX) || !whole(offsetY)) return false;
  cairo_surface_flush(target);
  unsigned char* pixels = cairo_image_surface_get_data(target);
  if (!pixels) return false;
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  const int stride = cairo_image_surface_get_stride(target);
  const unsigned char* source = cairo_image_surface_get_data(column);
  const int sourceStride = cairo_image_surface_get_stride(column);
  // From user space to the target's pixels.
  const long dx = std::lround(m.x0 + offsetX);
  const long dy = std::lround(m.y0 + offsetY);
  const Rect bounds = Rect{{-static_cast<double>(dx), -static_cast<double>(dy)},
                            {static_cast<double>(width), static_cast<double>(height)}};
  for (int i = 0; i < clip.num_rectangles; ++i) {
    const cairo_rectangle_t& r = clip.rectangles[i];
    const Rect part = Rect{{r.x, r.y}, {r.width, r.height}}.intersection(area).intersection(bounds);
    if (part.isEmpty()) continue;
    const long x0 = std::lround(part.x()) + dx;
    const long count = std::lround(part.width());
    const long y0 = std::lround(part.y());
    for (long y = y0; y < y0 + std::lround(part.height()); ++y) {
      std::uint32_t colour = 0;
      std::memcpy(&colour, source + (y - static_cast<long>(area.y())) * sourceStride, sizeof colour);
      colour |= 0xff000000u;
      // A 32-bit wide character is a pixel: glibc's wide fill is the
      // fastest way to set a row to one value.
      auto* row = reinterpret_cast<wchar_t*>(pixels + (y + dy) * stride) + x0;
      std::wmemset(row, static_cast<wchar_t>(colour), static_cast<std::size_t>(count));
    }
  }
  cairo_surface_mark_dirty(target);
  return true;
}

// The same for any target, through cairo: spread across by scaling, which
// takes pixman's fast path for the nearest pixel, every sample falling
// inside the one column.
void spreadAcross(cairo_t* cr, cairo_surface_t* column, const Rect& area) {
  cairo_new_path(cr);
  cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
  cairo_pattern_t* spread = cairo_pattern_create_for_surface(column);
  cairo_matrix_t toColumn;
  cairo_matrix_init_scale(&toColumn, 1 / area.width(), 1);
  cairo_matrix_translate(&toColumn, -area.x(), -area.y());
  cairo_pattern_set_matrix(spread, &toColumn);
  cairo_pattern_set_extend(spread, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(spread, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, spread);
  cairo_pattern_destroy(spread);
  cairo_fill(cr);
}

}  // namespace

bool detail::paintOverOpaqueBase(const Node& below, const Node& above, PaintContext& context) {
  const ShapeNode* base = plainRectangle(&below);
  const ShapeNode* top = plainRectangle(&above);
  if (!base || !top || base->frame() != top->frame()) return false;
  const Color* color = base->fill()->color();
  const LinearGradient* gradient = top->fill()->gradient();
  if (!color || color->alpha < 1 || !gradient || gradient->start.x != gradient->end.x ||
      gradient->start.y == gradient->end.y) {
    return false;
  }
  const Rect frame = top->frame();
  if (!whole(frame.x()) || !whole(frame.y()) || !whole(frame.width()) || !whole(frame.height()) ||
      frame.width() < 2 || frame.height() < 1 || frame.height() > 16384) {
    return false;
  }
  if (context.dirty && !frame.intersects(*context.dirty)) return false;
  cairo_t* cr = context.cr;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  // Under a soft clip edge the two fills each blend in part, which one
  // blend of both does not repeat: only whole pixels may be clipped.
  cairo_matrix_t m;
  const ClipList clip = wholePixelClip(cr, m);
  if (!clip) return false;
  // The gradient runs down the rectangle, so each row is one colour over one
  // colour: one column of it is worked out, blended just as the whole would
  // be, and then copied across. The column is opaque, so the copy puts its
  // pixels down as they are.
  // Only the rows that can show are worked out: a redraw of a small part
  // of the window blends a few.
  double clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
  cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
  const Rect painted = frame.intersection(Rect{{clipX0, clipY0}, {clipX1 - clipX0, clipY1 - clipY0}});
  if (painted.isEmpty()) return true;
  cairo_surface_t* column = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, static_cast<int>(painted.height()));
  cairo_t* strip = cairo_create(column);
  cairo_translate(strip, -painted.x(), -painted.y());
  cairo_rectangle(strip, painted.x(), painted.y(), 1, painted.height());
  base->fill()->setSource(strip, frame);
  cairo_fill_preserve(strip);
  top->fill()->setSource(strip, frame);
  cairo_fill(strip);
  cairo_destroy(strip);
  cairo_surface_flush(column);
  if (!copyAcross(cr, column, painted, m, *clip)) spreadAcross(cr, column, painted);
  cairo_surface_destroy(column);
  return true;
}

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
