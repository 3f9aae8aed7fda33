/*
 * Turns a decoded bitmap into a view that measures and paints itself under one of four scaling
 * modes. The view wraps a description, which a build resolves into a node; all of them share one
 * bitmap, so no pixels are copied. Layout asks the node for a size, and painting stretches the
 * bitmap over whatever frame results, so the aspect ratio is kept or lost in measuring, not in
 * drawing.
 */
#include "UI/ImageView.hpp"

#include <cairo.h>

#include <algorithm>
#include <ostream>

#include "UI/Build.hpp"
#include "UI/Painter.hpp"

namespace ui {

using base::Size;

namespace {

class ImageNode final : public Node {
 public:
  ImageNode(std::string path, std::shared_ptr<const Bitmap> bitmap, ImageScaling scaling)
      : Node(std::move(path)), bitmap_(std::move(bitmap)), scaling_(scaling) {}

  std::string_view kind() const override { return "image"; }
  std::optional<base::Rect> ownInk() const override { return frame_; }
  // Bitmaps are compared by pointer: equal pixels in another bitmap count as different, and pixels
  // changed in place go unnoticed.
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const ImageNode*>(&earlier);
    return other && other->bitmap_ == bitmap_ && other->scaling_ == scaling_;
  }
  void describe(std::ostream& out) const override {
    out << " " << natural().width << "x" << natural().height;
    switch (scaling_) {
      case ImageScaling::natural: break;
      case ImageScaling::stretch: out << " resizable"; break;
      case ImageScaling::fit: out << " fit"; break;
      case ImageScaling::fill: out << " fill"; break;
    }
  }

 protected:
  // A 200x100 image offered 100x100 has scales 0.5 and 1: fit takes the smaller and answers
  // 100x50, fill the larger and answers 200x100. With one side offered the other follows it; with
  // none the scale stays 1.
  Size measure(const Proposal& p) override {
    const Size n = natural();
    // Leaving here on an empty size also keeps the divisions below from dividing by zero.
    if (scaling_ == ImageScaling::natural || n.width <= 0 || n.height <= 0) return n;
    if (scaling_ == ImageScaling::stretch) return Size{p.width.value_or(n.width), p.height.value_or(n.height)};
    double scale = 1;
    if (p.width && p.height) {
      const double sx = *p.width / n.width, sy = *p.height / n.height;
      scale = scaling_ == ImageScaling::fit ? std::min(sx, sy) : std::max(sx, sy);
    } else if (p.width) {
      scale = *p.width / n.width;
    } else if (p.height) {
      scale = *p.height / n.height;
    }
    return Size{n.width * scale, n.height * scale};
  }

  void draw(PaintContext& context) const override {
    const Size n = natural();
    // A missing bitmap has a zero natural size, so this also guards the dereference below; a zero
    // scale would put the cairo context into an error state.
    if (n.width <= 0 || n.height <= 0 || frame_.isEmpty()) return;
    cairo_t* cr = context.cr;
    cairo_save(cr);
    cairo_translate(cr, frame_.x(), frame_.y());
    // From here one unit is one bitmap pixel, so filling the natural size covers the frame
    // exactly.
    cairo_scale(cr, frame_.width() / n.width, frame_.height() / n.height);
    cairo_set_source_surface(cr, bitmap_->surface(), 0, 0);
    // The filter belongs to the source pattern, so it must be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, n.width, n.height);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  bool drawsAt(base::Point point) const override { return frame_.contains(point); }

 private:
  Size natural() const {
    if (!bitmap_) return {};
    return Size{static_cast<double>(bitmap_->width()), static_cast<double>(bitmap_->height())};
  }

  std::shared_ptr<const Bitmap> bitmap_;
  ImageScaling scaling_;
};

class ImageDescription final : public ViewNode {
 public:
  ImageDescription(std::shared_ptr<const Bitmap> bitmap, ImageScaling scaling)
      : bitmap_(std::move(bitmap)), scaling_(scaling) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    out.push_back(builder.make<ImageNode>(scope, bitmap_, scaling_));
  }

 private:
  std::shared_ptr<const Bitmap> bitmap_;
  ImageScaling scaling_;
};

}  // namespace

// The base is initialised before the member, so the description copies the pointer before it is
// moved from.
ImageView::ImageView(std::shared_ptr<const Bitmap> bitmap, ImageScaling scaling)
    : View(std::make_shared<ImageDescription>(bitmap, scaling)), bitmap_(std::move(bitmap)) {}

// Each mode replaces the one before: `scaledToFit().resizable()` stretches.
ImageView ImageView::resizable() const { return ImageView(bitmap_, ImageScaling::stretch); }
ImageView ImageView::scaledToFit() const { return ImageView(bitmap_, ImageScaling::fit); }
ImageView ImageView::scaledToFill() const { return ImageView(bitmap_, ImageScaling::fill); }

ImageView Image(std::shared_ptr<const Bitmap> bitmap) { return ImageView(std::move(bitmap), ImageScaling::natural); }

}  // namespace ui
