#include "UI/ProgressSpinner.hpp"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "UI/Animator.hpp"
#include "UI/Build.hpp"
#include "UI/Painter.hpp"

namespace ui {

namespace {

constexpr double kSize = 16;
constexpr int kSpokes = 12;
constexpr double kTurnSeconds = 1;
constexpr double kInnerRadius = 3.5;
constexpr double kOuterRadius = 7.25;
constexpr double kSpokeWidth = 1.6;
constexpr double kFaintest = 0.2;  // the opacity of the spoke just ahead of the brightest

class SpinnerNode final : public Node {
 public:
  SpinnerNode(std::string path, Paint paint, Animator* animator)
      : Node(std::move(path)), paint_(std::move(paint)), animator_(animator) {}
  std::string_view kind() const override { return "spinner"; }

 protected:
  base::Size measure(const Proposal&) override { return {kSize, kSize}; }

  void draw(PaintContext& context) const override {
    // Steps counted on the monotonic clock with a floor, so the spokes go
    // round the same way whatever the clock's value; a paint at a step's
    // moment, as the repaint it asked for is, counts as that step even when
    // the division rounds just below it.
    const double now = animator_ ? animator_->now() : 0;
    const double steps = std::floor(now * kSpokes / kTurnSeconds + 1e-9);
    const int head = static_cast<int>(steps - kSpokes * std::floor(steps / kSpokes));
    cairo_t* cr = context.cr;
    const base::Point c = frame_.center();
    cairo_save(cr);
    cairo_set_line_width(cr, kSpokeWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpokes; ++i) {
      // Clockwise from the top; spokes behind the head fade out.
      const int behind = (head - i + kSpokes) % kSpokes;
      const double opacity = 1 - (1 - kFaintest) * behind / (kSpokes - 1);
      const double angle = 2 * std::numbers::pi * i / kSpokes;
      const double dx = std::sin(angle), dy = -std::cos(angle);
      cairo_new_path(cr);
      cairo_move_to(cr, c.x + dx * kInnerRadius, c.y + dy * kInnerRadius);
      cairo_line_to(cr, c.x + dx * kOuterRadius, c.y + dy * kOuterRadius);
      paint_.opacity(opacity).setSource(cr, frame_);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    if (!animator_) return;
    double next = (steps + 1) * kTurnSeconds / kSpokes;
    if (next <= now) next = (steps + 2) * kTurnSeconds / kSpokes;  // never ask for the moment it is
    animator_->repaintAt(next);
  }

 private:
  Paint paint_;
  Animator* animator_;  // the host's, which outlives its nodes
};

class SpinnerView final : public ViewNode {
 public:
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    out.push_back(builder.make<SpinnerNode>(scope, scope.env().foregroundOrPrimary(), builder.animator()));
  }
};

}  // namespace

View ProgressSpinner() { return View(std::make_shared<SpinnerView>()); }

}  // namespace ui
