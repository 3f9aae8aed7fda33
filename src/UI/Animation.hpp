#pragma once

// Animation curves, and the transaction that makes changes animate.
//
//   withAnimation(Animation::easeOut(0.15), [&] { state.toggleFolder(id); });
//
// Every host that rebuilds because of a change made inside the block
// animates from what it showed to the new layout with that curve: frames of
// the views it finds in both layouts, opacities, offsets, views that come
// and go (their transitions), and scroll positions asked for in the block.
// `completion` runs once the last of those animations logically ends (at
// once when nothing animates, or when the host's reduced-motion setting ends
// animations as they start).
//
// Curves, as the fraction of the way travelled after t seconds:
// - linear: t / d.
// - easeIn, easeOut, easeInOut: cubic Béziers from (0, 0) to (1, 1) with the
//   control points (0.42, 0, 1, 1), (0, 0, 0.58, 1) and (0.42, 0, 0.58, 1),
//   the standard timing functions; x is time / d, the value is y.
// - spring(response, dampingFraction), a unit mass from 1 to 0 with zero
//   initial velocity, ω = 2π / response, ζ = dampingFraction:
//     ζ < 1: x(t) = e^(−ζωt) (cos(ω_d t) + (ζω / ω_d) sin(ω_d t)),  ω_d = ω √(1 − ζ²)
//     ζ = 1: x(t) = e^(−ωt) (1 + ωt)
//     ζ > 1: x(t) = (r₂ e^(r₁t) − r₁ e^(r₂t)) / (r₂ − r₁),  r₁,₂ = −ω (ζ ∓ √(ζ² − 1))
//   and the value is 1 − x(t). It logically ends when |x| stays below 0.001
//   from then on (for ζ < 1 the envelope e^(−ζωt) / √(1 − ζ²) bounds |x|).
//   A damping fraction below 0.01 counts as 0.01, so every spring ends.

#include <functional>
#include <iosfwd>
#include <memory>

namespace ui {

class Animation {
 public:
  enum class Curve { linear, bezier, spring };

  static Animation linear(double duration);
  static Animation easeIn(double duration);
  static Animation easeOut(double duration);
  static Animation easeInOut(double duration);
  static Animation timingCurve(double c1x, double c1y, double c2x, double c2y, double duration);
  static Animation spring(double response = 0.55, double dampingFraction = 0.825);

  Curve curve() const { return curve_; }
  // The fraction of the way from start to end after `elapsed` seconds: 0
  // before the start, 1 from the end on (a spring may pass 1 on the way).
  double value(double elapsed) const;
  // When the animation logically ends.
  double duration() const { return duration_; }

  bool operator==(const Animation&) const = default;

 private:
  Animation(Curve curve, double duration) : curve_(curve), duration_(duration) {}
  double bezier(double x) const;
  double springDisplacement(double t) const;

  Curve curve_;
  double duration_;
  double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
  double response_ = 0, damping_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Animation& animation);

// How a view comes in or goes out when it appears or disappears in an
// animated change: it comes in from (and goes out to) this opacity, this
// scale about its centre, and drawn shifted by `dx` of its width and `dy` of
// its height (positive: towards the trailing and bottom edges). The default
// for views without one is a fade.
struct Transition {
  double opacity = 0;
  double scale = 1;
  double dx = 0;
  double dy = 0;
  bool operator==(const Transition&) const = default;

  static Transition fade() { return {0, 1}; }
  static Transition scaled(double scale) { return {1, scale}; }
  static Transition identity() { return {1, 1}; }
  // Slides in from, and out to, a place shifted by fractions of its own
  // size: moved(0, 1) comes up from just below where it stands.
  static Transition moved(double dx, double dy) { return {1, 1, dx, dy}; }
  // Both at once: a scale combined with a fade, a slide with a fade.
  Transition combined(const Transition& other) const {
    return {opacity * other.opacity, scale * other.scale, dx + other.dx, dy + other.dy};
  }
};

// Runs its function when the last holder lets go: an animation that adopts
// a transaction's completion holds it until it ends.
class AnimationCompletion {
 public:
  explicit AnimationCompletion(std::function<void()> action) : action_(std::move(action)) {}
  ~AnimationCompletion();
  AnimationCompletion(const AnimationCompletion&) = delete;
  AnimationCompletion& operator=(const AnimationCompletion&) = delete;

 private:
  std::function<void()> action_;
};

struct Transaction {
  Animation animation;
  std::shared_ptr<AnimationCompletion> completion;  // may be null
};

// Runs `body` with `animation` as the current transaction (main thread).
void withAnimation(const Animation& animation, const std::function<void()>& body,
                   std::function<void()> completion = {});
// The transaction of the innermost withAnimation running now; null outside.
const Transaction* currentTransaction();

}  // namespace ui
