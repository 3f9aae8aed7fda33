#include "Quorvel/Onboarding/DemoPictures.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "UI/Build.hpp"
#include "UI/Host.hpp"
#include "UI/Node.hpp"
#include "UI/Painter.hpp"

namespace app {

const DemoPictures::Picture* DemoPictures::find(const Key& key, base::Point origin) {
  auto same = [&](const Entry& e) { return e.key == key; };
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return same(e) && e.picture.origin == origin; });
  if (it == entries_.end()) {
    it = std::find_if(entries_.begin(), entries_.end(), same);
    // A layer that stood here in the last frame too has come to rest: it
    // gets a picture of its own, exact where it rests.
    if (it == entries_.end() || it->shownAt == origin) return nullptr;
  }
  it->shownAt = origin;
  std::rotate(entries_.begin(), it, it + 1);
  return &entries_.front().picture;
}

const DemoPictures::Picture& DemoPictures::add(Key key, Picture picture) {
  ++drawn_;
  if (entries_.size() >= kept) entries_.pop_back();
  const base::Point origin = picture.origin;
  entries_.insert(entries_.begin(), Entry{std::move(key), std::move(picture), origin});
  return entries_.front().picture;
}

namespace {

// Builds, lays out and paints `content` on its own, standing exactly where
// the layer stands (`frame`, in the window's coordinates) and drawn with the
// window's matrix `m` onto a picture whose pixels are the window's own device
// pixels from its top left corner: every coordinate is the same number as in
// the window, so text lands on the same pixels as it would there.
DemoPictures::Picture drawPicture(const ui::View& content, const ui::Environment& environment, ui::TextEngine& text,
                                  const base::Rect& frame, double margin, const cairo_matrix_t& m) {
  double left = frame.minX() - margin, top = frame.minY() - margin;
  double right = frame.maxX() + margin, bottom = frame.maxY() + margin;
  cairo_matrix_transform_point(&m, &left, &top);
  cairo_matrix_transform_point(&m, &right, &bottom);
  DemoPictures::Picture picture;
  // A layer partly left of or above the window (one gliding in) starts
  // the picture where it starts.
  picture.left = std::min(0, static_cast<int>(std::floor(left)));
  picture.top = std::min(0, static_cast<int>(std::floor(top)));
  const int width = std::max(1, static_cast<int>(std::ceil(right)) - picture.left);
  const int height = std::max(1, static_cast<int>(std::ceil(bottom)) - picture.top);
  picture.surface = std::shared_ptr<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                                     cairo_surface_destroy);
  cairo_surface_set_device_offset(picture.surface.get(), -picture.left, -picture.top);
  picture.origin = {m.xx * frame.x() + m.x0, m.yy * frame.y() + m.y0};
  // Its own host, with the environment the layer stands in: the content's
  // view state lives only while it is drawn, as a still layer takes no input.
  // The content is laid out where it stands; a layer partly out of the
  // window at the top or left is laid out from the corner and moved there
  // when painted, so that all of it is built.
  const base::Point laidOut{std::max(0.0, frame.x()), std::max(0.0, frame.y())};
  const base::Size window{laidOut.x + frame.width(), laidOut.y + frame.height()};
  ui::Host host(nullptr, text,
                content.frame(frame.width(), frame.height())
                    .offset(laidOut.x, laidOut.y)
                    .frame(window.width, window.height, ui::Alignment::topLeading())
                    .transformEnvironment([environment](ui::Environment& e) { e = environment; }),
                window);
  // Views that learn their size while laid out (onSizeChange) settle in a
  // second build, as they would between frames in the window.
  for (int builds = 0; builds < 4 && host.needsLayout(); ++builds) host.layout();
  cairo_t* cr = cairo_create(picture.surface.get());
  cairo_set_matrix(cr, &m);
  cairo_translate(cr, frame.x() - laidOut.x, frame.y() - laidOut.y);
  host.paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(picture.surface.get());
  return picture;
}

class StillNode final : public ui::Node {
 public:
  StillNode(std::string path, std::shared_ptr<DemoPictures> pictures, std::string name, base::Size size,
            double margin, double opacity, ui::View content, std::shared_ptr<const ui::Environment> environment)
      : Node(std::move(path)),
        pictures_(std::move(pictures)),
        name_(std::move(name)),
        size_(size),
        margin_(margin),
        opacity_(opacity),
        content_(std::move(content)),
        environment_(std::move(environment)) {
    setAllowsHitTesting(false);
  }
  std::string_view kind() const override { return "still"; }

 protected:
  base::Size measure(const ui::Proposal&) override { return size_; }

  void draw(ui::PaintContext& context) const override {
    cairo_t* cr = context.cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (opacity_ <= 0) return;
    // Turned, mirrored or stretched one way: drawn as it is.
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || m.yy != m.xx || !std::isfinite(m.xx)) {
      drawContent(context);
      return;
    }
    const DemoPictures::Key key{name_, size_, m.xx, &context.text, environment_->colorScheme};
    const base::Point origin{m.xx * frame_.x() + m.x0, m.yy * frame_.y() + m.y0};
    const DemoPictures::Picture* picture = pictures_->find(key, origin);
    if (!picture) {
      picture = &pictures_->add(key, drawPicture(content_, *environment_, context.text, frame_, margin_, m));
    }
    // Where the layer has moved since its picture was drawn, the picture
    // moves by whole device pixels.
    const double dx = std::round(origin.x - picture->origin.x), dy = std::round(origin.y - picture->origin.y);
    const double room = std::ceil(margin_ * m.xx) + 1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, std::floor(origin.x - room), std::floor(origin.y - room),
                    std::ceil(size_.width * m.xx) + 2 * room + 1, std::ceil(size_.height * m.yy) + 2 * room + 1);
    cairo_clip(cr);
    // (The surface's device offset puts its first column at `left`.)
    cairo_set_source_surface(cr, picture->surface.get(), dx, dy);
    if (opacity_ < 1) {
      cairo_paint_with_alpha(cr, opacity_);
    } else {
      cairo_paint(cr);
    }
    cairo_restore(cr);
  }

 private:
  void drawContent(ui::PaintContext& context) const {
    ui::Host host(nullptr, context.text,
                  content_.frame(size_.width, size_.height).transformEnvironment([environment = *environment_](ui::Environment& e) { e = environment; }),
                  size_);
    cairo_save(context.cr);
    cairo_translate(context.cr, frame_.x(), frame_.y());
    if (opacity_ < 1) cairo_push_group(context.cr);
    host.paint(context.cr);
    if (opacity_ < 1) {
      cairo_pop_group_to_source(context.cr);
      cairo_paint_with_alpha(context.cr, opacity_);
    }
    cairo_restore(context.cr);
  }

  std::shared_ptr<DemoPictures> pictures_;
  std::string name_;
  base::Size size_;
  double margin_;
  double opacity_;
  ui::View content_;
  std::shared_ptr<const ui::Environment> environment_;
};

class StillView final : public ui::ViewNode {
 public:
  StillView(std::string name, base::Size size, double margin, double opacity, ui::View content)
      : name_(std::move(name)), size_(size), margin_(margin), opacity_(opacity), content_(std::move(content)) {}

  void resolve(ui::Builder& builder, const ui::BuildScope& scope, std::vector<ui::NodePtr>& out) const override {
    const std::shared_ptr<DemoPictures>& pictures = scope.env().get<DemoPicturesKey>();
    if (!pictures) {
      builder.resolve(opacity_ < 1 ? content_.opacity(opacity_) : content_, scope, out);
      return;
    }
    out.push_back(
        builder.make<StillNode>(scope, pictures, name_, size_, margin_, opacity_, content_, scope.environment));
  }

 private:
  std::string name_;
  base::Size size_;
  double margin_;
  double opacity_;
  ui::View content_;
};

}  // namespace

ui::View Still(std::string name, base::Size size, double margin, ui::View content) {
  return Still(std::move(name), size, margin, 1, std::move(content));
}

ui::View Still(std::string name, base::Size size, double margin, double opacity, ui::View content) {
  return ui::View(std::make_shared<StillView>(std::move(name), size, std::max(0.0, margin),
                                              std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0),
                                              std::move(content)));
}

}  // namespace app
