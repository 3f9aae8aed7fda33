/*
 * Places content shifted by an offset and clips it to the scroll view's frame. Each build,
 * ScrollDescription fetches the offset and the remembered geometry from state, builds the content
 * and hands them to a ScrollNode. The node's arrange then measures the content, clamps the offset,
 * serves a pending request, places the content and reports the geometry, in that order. Wheel
 * events write the offset state, while ScrollPosition stores a request and asks for a redraw; a
 * later arrange picks up either one.
 */
#include "UI/ScrollView.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "UI/Animator.hpp"
#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/Painter.hpp"
#include "UI/Stacks.hpp"

namespace ui {

using base::Point;
using base::Rect;
using base::Size;

namespace {

// A wheel click scrolls this far; touchpads give points.
constexpr double kLineLength = 40;
// A row placed from an estimate is put right when it is off by more than this.
constexpr double kTolerance = 0.5;

double along(Size size, Axis axis) { return axis == Axis::horizontal ? size.width : size.height; }
double along(Point point, Axis axis) { return axis == Axis::horizontal ? point.x : point.y; }

// What a scroll view remembers between builds.
struct ScrollMemory {
  // The geometry last reported; report() compares with it to tell whether anything changed.
  ScrollGeometry geometry;
};

class ScrollNode final : public Node {
 public:
  ScrollNode(std::string path, NodePtr content, std::shared_ptr<const ScrollView::Config> config, State<double> offset,
             std::shared_ptr<detail::StateSlot> memory, Builder& builder)
      : Node(std::move(path)),
        config_(std::move(config)),
        offset_(std::move(offset)),
        memory_(std::move(memory)),
        builder_(&builder),
        animator_(builder.animator()) {
    // content_() takes the first child, so the content must be added here, before any measuring.
    addChild(std::move(content));
  }

  std::string_view kind() const override { return "scroll"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  // A change of its frame changes what shows of the content: at most the frame.
  std::optional<Rect> ownInk() const override { return frame_; }
  bool buildsWhilePlaced() const override { return true; }
  void describe(std::ostream& out) const override {
    if (config_->axis == Axis::horizontal) out << " horizontal";
    out << " offset=" << shown_ << " content=" << contentLength_;
  }

  // False leaves the event to others. At either end of the range the event is still taken: the
  // clamp stores the end value again and the answer is true.
  bool scrollBy(const ScrollEvent& event) const override {
    if (config_->disabled || maxOffset_ <= 0) return false;
    const double unit = event.precise ? 1 : kLineLength;
    double delta = config_->axis == Axis::horizontal ? event.dx : event.dy;
    // A wheel that only turns scrolls a horizontal view too.
    if (config_->axis == Axis::horizontal && delta == 0 && !event.precise) delta = event.dy;
    if (delta == 0) return false;
    // A gesture that starts mostly across the axis is not ours: a sideways
    // swipe over a list turns pages, though the fingers drift a little.
    if (event.precise && event.phase == ScrollEvent::Phase::began) {
      const double across = config_->axis == Axis::horizontal ? event.dy : event.dx;
      if (std::abs(across) > std::abs(delta)) return false;
    }
    // A running animation writes the same offset state, so it has to stop first or its next step
    // would overwrite what the wheel sets.
    if (animator_) animator_->cancel(animationKey());
    // A negative delta moves towards the end: from offset 100, one wheel click of -1 gives 100 +
    // 40 = 140, or maxOffset_ if that is smaller.
    offset_.set(std::clamp(*offset_ - delta * unit, 0.0, maxOffset_));
    return true;
  }

 protected:
  Size measure(const Proposal& proposal) override {
    const Axis axis = config_->axis;
    // The content is asked for its natural length along the axis but gets the proposed length
    // across it. A proposed side then wins over the content's: 1000 of content in a proposed
    // height of 300 gives 300.
    const Size content = content_().sizeThatFits(Proposal::unbounded(axis, proposal.along(other(axis))));
    return Size{proposal.width.value_or(content.width), proposal.height.value_or(content.height)};
  }

  void arrange(const Rect& visible) override {
    const Axis axis = config_->axis;
    // offer_ and visible_ must be set before measureContent() and placeContent(), which read them.
    offer_ = Proposal::unbounded(axis, along(frame_.size, other(axis)));
    visible_ = frame_.intersection(visible);
    measureContent();
    // Clamps only what is shown. An offset state beyond the end keeps its value, so content that
    // grows in a later build can still be shown at it.
    double offset = std::clamp(*offset_, 0.0, maxOffset_);
    if (config_->position) offset = serve(*config_->position->shared(), offset);
    // Lazy content learns the true heights of the rows it builds while it is
    // placed: measure again and place again until it stops changing.
    for (int pass = 0; pass < 3; ++pass) {
      placeContent(offset);
      // If the rows built in the first pass turn 1000 of content into 1080, maxOffset_ grows by 80
      // and the content is placed again; a second measure of 1080 ends the loop.
      if (!measureContent()) break;
      offset = std::clamp(offset, 0.0, maxOffset_);
    }
    report();
    // Cleared after report(), which still needs it to queue the geometry callback.
    builder_ = nullptr;  // only valid while building
  }

  void draw(PaintContext& context) const override {
    cairo_save(context.cr);
    cairo_rectangle(context.cr, frame_.x(), frame_.y(), frame_.width(), frame_.height());
    cairo_clip(context.cr);
    Node::draw(context);
    cairo_restore(context.cr);
  }

  // Content beyond the frame is clipped from view, so a point out there must not reach it either.
  bool childrenReach(Point point) const override { return frame_.contains(point); }
  // The whole frame takes the pointer, so that scrolling works between rows.
  bool drawsAt(Point point) const override { return frame_.contains(point); }

 private:
  Node& content_() const { return *children_.front(); }
  // Made from the path, not the node, so that a node of a later build at the same path can cancel
  // an animation that an earlier one started.
  std::string animationKey() const { return path() + "|scroll"; }
  // The cast gives null for any other type; this relies on resolve() having put a ScrollMemory in
  // the slot before the node is made.
  ScrollMemory& memory() const { return *std::any_cast<ScrollMemory>(&memory_->value); }

  // Measures the content; answers whether its size changed.
  bool measureContent() {
    const Size size = content_().sizeThatFits(offer_);
    if (size == contentSize_) return false;
    contentSize_ = size;
    contentLength_ = along(contentSize_, config_->axis);
    // 1000 of content in a frame of 300 leaves 700 to scroll; 200 of content leaves 0, which
    // scrollBy() takes as nothing to scroll.
    maxOffset_ = std::max(0.0, contentLength_ - along(frame_.size, config_->axis));
    return true;
  }

  void placeContent(double offset) {
    shown_ = offset;
    Point origin;
    if (config_->axis == Axis::vertical) {
      // Across the axis the content is centred, rounded to a whole unit: 201 wide in a frame of
      // 300 gives 49.5, so 50. Along it, an offset of 120 puts the content's start 120 before the
      // frame's.
      origin = Point{frame_.x() + std::round((frame_.width() - contentSize_.width) / 2), frame_.y() - offset};
    } else {
      origin = Point{frame_.x() - offset, frame_.y() + std::round((frame_.height() - contentSize_.height) / 2)};
    }
    content_().place(Rect{origin, contentSize_}, offer_, visible_);
  }

  // Where a request wants the offset: a clamped offset, or the one that puts
  // the view with the id at the anchor.
  std::optional<double> targetOf(const ScrollPosition::Request& request, double offset) {
    if (const double* value = std::get_if<double>(&request.target)) return std::clamp(*value, 0.0, maxOffset_);
    placeContent(offset);  // lazy stacks place (and estimate) their items
    const std::optional<Rect> frame = content_().frameOfId(std::get<std::string>(request.target));
    if (!frame) return std::nullopt;
    const Axis axis = config_->axis;
    // The item's frame already includes the shift by `offset`, so adding it back gives the
    // distance from the content's start. With the frame at 50, offset 100 and a row at 250, start
    // is 300; for a row of 40 in a visible 200, center gives 300 + 20 - 100 = 220 and end gives
    // 140.
    const double start = along(frame->origin, axis) - along(frame_.origin, axis) + offset;
    const double length = along(frame->size, axis);
    const double visible = along(frame_.size, axis);
    double target = start;
    if (request.anchor == ScrollAnchor::center) target = start + length / 2 - visible / 2;
    if (request.anchor == ScrollAnchor::end) target = start + length - visible;
    // Rows near either end of the content cannot reach their anchor and stop at the limit.
    return std::clamp(target, 0.0, maxOffset_);
  }

  // Serves a pending request; answers the offset to show now.
  double serve(ScrollPosition::Shared& shared, double offset) {
    if (!shared.request) return offset;
    // Taken out before it is served, so a request runs once, an unknown id is dropped, and the
    // code below can store a follow-up in the same place.
    ScrollPosition::Request request = std::move(*shared.request);
    shared.request.reset();
    const std::optional<double> target = targetOf(request, offset);
    if (!target) return offset;  // no view with that identity: nothing happens
    if (std::abs(*target - offset) <= kTolerance) return offset;
    const bool byId = std::holds_alternative<std::string>(request.target);
    if (request.transaction && animator_ && animator_->enabled() && !request.verifying) {
      std::weak_ptr<ScrollPosition::Shared> weak = config_->position->shared();
      // The closures outlive this build, so they hold the state, a weak pointer and a copy of the
      // request, but never the node.
      animator_->animate(
          animationKey(), offset, *target, request.transaction->animation,
          [state = offset_](double value) { state.set(value); }, request.transaction->completion,
          [weak, request, byId] {
            // Rows that were only estimated may have moved: look again.
            auto s = weak.lock();
            // No second look when the position is gone, when the target was a plain offset, or
            // when a newer request waits, which must win.
            if (!s || !byId || s->request) return;
            ScrollPosition::Request again{
                .target = request.target, .anchor = request.anchor, .transaction = std::nullopt, .verifying = true};
            s->request = std::move(again);
            if (auto redraw = s->redraw.lock(); redraw && *redraw) (*redraw)();
          });
      // This build still shows the old offset; the animation moves on from there through the
      // state.
      return offset;
    }
    if (animator_) animator_->cancel(animationKey());
    offset_.set(*target);  // and the next build looks again, once, for rows placed from estimates
    // The flag ends the chain: a verifying request may correct the offset but stores no further
    // one. Without a transaction the correction jumps instead of animating.
    if (byId && !request.verifying) {
      request.verifying = true;
      request.transaction.reset();
      shared.request = std::move(request);
    }
    // Returned as well as stored, so that this build already shows the target.
    return *target;
  }

  void report() {
    const Axis axis = config_->axis;
    ScrollGeometry now;
    now.offset = axis == Axis::vertical ? Point{0, shown_} : Point{shown_, 0};
    now.contentSize = contentSize_;
    now.visibleSize = frame_.size;
    ScrollMemory& m = memory();
    if (m.geometry == now) return;
    const ScrollGeometry old = m.geometry;
    // Stored even when there is no callback, so the next build compares with this one.
    m.geometry = now;
    if (config_->geometryChanged && builder_) {
      // The action runs after the build and gets copies of both geometries, so it does not depend
      // on this node.
      builder_->afterBuild([action = config_->geometryChanged, old, now] { action(old, now); });
    }
  }

  std::shared_ptr<const ScrollView::Config> config_;
  State<double> offset_;
  std::shared_ptr<detail::StateSlot> memory_;
  Builder* builder_;
  Animator* animator_;
  Proposal offer_;
  Size contentSize_;
  Rect visible_;
  // The offset the content was last placed with; it differs from offset_ when that lies out of
  // range.
  double shown_ = 0;
  double contentLength_ = 0;
  double maxOffset_ = 0;
};

class ScrollDescription final : public ViewNode {
 public:
  explicit ScrollDescription(std::shared_ptr<const ScrollView::Config> config) : config_(std::move(config)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    State<double> offset;
    if (config_->offset) {
      offset = *config_->offset;
    } else {
      auto slot = builder.states().slot(scope.path, "ScrollView", "offset");
      // Filled only when empty, so the offset survives later builds.
      if (!slot->value.has_value()) slot->value = 0.0;
      offset = State<double>(std::move(slot));
    }
    auto memory = builder.states().slot(scope.path + "/|scroll", "ScrollView", "memory");
    if (!memory->value.has_value()) memory->value = ScrollMemory{};
    // Renewed in each build, so request() reaches the host that showed the position last. The
    // pointer is weak: once the host is gone, a request is only stored.
    if (config_->position) config_->position->shared()->redraw = memory->changed;

    const Axis axis = config_->axis;
    const BuildScope inner = scope.child("content").inStack(axis);
    std::vector<NodePtr> nodes;
    builder.resolve(config_->content, inner, nodes);
    // A single view is used as it is; several, or none, are wrapped in one line, so ScrollNode
    // always gets one content node.
    NodePtr content = nodes.size() == 1 ? std::move(nodes.front())
                                        : detail::makeLine(inner, axis, kDefaultSpacing, std::move(nodes));
    out.push_back(builder.make<ScrollNode>(scope, std::move(content), config_, std::move(offset), std::move(memory),
                                           builder));
  }

 private:
  std::shared_ptr<const ScrollView::Config> config_;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const ScrollGeometry& g) {
  return out << "{offset " << g.offset << ", content " << g.contentSize << ", visible " << g.visibleSize << "}";
}

ScrollPosition::ScrollPosition() : shared_(std::make_shared<Shared>()) {}

void ScrollPosition::request(Request request) {
  if (const Transaction* t = currentTransaction()) request.transaction = *t;
  // Stored before the redraw is asked for, so that the build finds it. It replaces a request not
  // yet served, and waits here if no scroll view shows this position yet.
  shared_->request = std::move(request);
  if (auto redraw = shared_->redraw.lock(); redraw && *redraw) (*redraw)();
}

void ScrollPosition::scrollTo(std::string id, ScrollAnchor anchor) { request(Request{std::move(id), anchor}); }

void ScrollPosition::scrollTo(double offset) { request(Request{offset, ScrollAnchor::start}); }

ScrollView::ScrollView(std::shared_ptr<const Config> config)
    : View(std::make_shared<ScrollDescription>(config)), config_(std::move(config)) {}

ScrollView::ScrollView(View content) : ScrollView(Axis::vertical, std::move(content)) {}

ScrollView::ScrollView(State<double> offset, View content)
    : ScrollView(Axis::vertical, std::move(offset), std::move(content)) {}

ScrollView::ScrollView(Axis axis, View content)
    : ScrollView(std::make_shared<const Config>(Config{axis, std::nullopt, std::nullopt, {}, false, std::move(content)})) {}

ScrollView::ScrollView(Axis axis, State<double> offset, View content)
    : ScrollView(std::make_shared<const Config>(Config{axis, std::move(offset), std::nullopt, {}, false, std::move(content)})) {}

ScrollView ScrollView::with(const std::function<void(Config&)>& change) const {
  // Changes a copy, since the views made earlier share the old configuration and must keep it.
  auto next = std::make_shared<Config>(*config_);
  change(*next);
  return ScrollView(std::shared_ptr<const Config>(std::move(next)));
}

ScrollView ScrollView::position(ScrollPosition position) const {
  return with([&](Config& c) { c.position = std::move(position); });
}

ScrollView ScrollView::onGeometryChange(std::function<void(const ScrollGeometry&, const ScrollGeometry&)> action) const {
  return with([&](Config& c) { c.geometryChanged = std::move(action); });
}

ScrollView ScrollView::scrollDisabled(bool disabled) const {
  return with([&](Config& c) { c.disabled = disabled; });
}

}  // namespace ui
