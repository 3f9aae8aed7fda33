/*
 * Turns elapsed time into the fraction of a change to show, and keeps the transaction that changes
 * made inside a withAnimation block pick up. The factories limit their input and fix the duration
 * once; value() then picks the formula by curve. A transaction lives on the stack of its
 * withAnimation call and is reached through a thread-local pointer, so what currentTransaction()
 * returns must not be kept past that block: copy the animation and share the completion instead.
 */
#include "UI/Animation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace ui {

namespace {

constexpr double kSettled = 0.001;
constexpr double kMinimumDamping = 0.01;

// The transaction stack of the main thread: withAnimation blocks nest.
thread_local const Transaction* current = nullptr;

}  // namespace

Animation Animation::linear(double duration) { return Animation(Curve::linear, std::max(0.0, duration)); }

Animation Animation::timingCurve(double c1x, double c1y, double c2x, double c2y, double duration) {
  Animation a(Curve::bezier, std::max(0.0, duration));
  // The x values are clamped because bezier() needs x(s) to rise to have a single answer; y is
  // left free, so a curve may overshoot 0...1.
  a.c1x_ = std::clamp(c1x, 0.0, 1.0);
  a.c1y_ = c1y;
  a.c2x_ = std::clamp(c2x, 0.0, 1.0);
  a.c2y_ = c2y;
  return a;
}

Animation Animation::easeIn(double duration) { return timingCurve(0.42, 0, 1, 1, duration); }
Animation Animation::easeOut(double duration) { return timingCurve(0, 0, 0.58, 1, duration); }
Animation Animation::easeInOut(double duration) { return timingCurve(0.42, 0, 0.58, 1, duration); }

Animation Animation::spring(double response, double dampingFraction) {
  Animation a(Curve::spring, 0);
  a.response_ = std::max(1e-3, response);
  a.damping_ = std::max(kMinimumDamping, dampingFraction);
  const double omega = 2 * std::numbers::pi / a.response_;
  const double zeta = a.damping_;
  if (zeta < 1) {
    // The time at which the envelope falls to kSettled. For response 0.55 and damping 0.825, ω is
    // about 11.42 and the logarithm about 7.48, which gives 7.48 / 9.42, about 0.79 seconds.
    a.duration_ = std::log(1 / (kSettled * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
  } else {
    // x falls monotonically: find where it crosses the threshold.
    double lo = 0, hi = 1 / omega;
    while (a.springDisplacement(hi) > kSettled) hi *= 2;
    // Each halving keeps hi on the settled side, so taking hi rather than lo never ends the spring
    // before the threshold is reached.
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      (a.springDisplacement(mid) > kSettled ? lo : hi) = mid;
    }
    a.duration_ = hi;
  }
  return a;
}

double Animation::springDisplacement(double t) const {
  const double omega = 2 * std::numbers::pi / response_;
  const double zeta = damping_;
  if (zeta < 1) {
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    return std::exp(-zeta * omega * t) * (std::cos(wd * t) + (zeta * omega / wd) * std::sin(wd * t));
  }
  if (zeta == 1) return std::exp(-omega * t) * (1 + omega * t);
  const double root = std::sqrt(zeta * zeta - 1);
  const double r1 = -omega * (zeta - root);
  const double r2 = -omega * (zeta + root);
  return (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double Animation::bezier(double x) const {
  // x(s) and y(s) of the curve through (0,0), (c1x,c1y), (c2x,c2y), (1,1).
  auto along = [](double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  auto slope = [](double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
  };
  // Newton's method from s = x, then bisection if it strays; x(s) rises
  // monotonically since the control points' x lie in 0...1.
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double error = along(s, c1x_, c2x_) - x;
    if (std::abs(error) < 1e-12) return along(s, c1y_, c2y_);
    const double d = slope(s, c1x_, c2x_);
    // Where x(s) is nearly flat, as at s = 0 when c1x is 0, dividing by the slope would throw s
    // far off; bisection needs no slope.
    if (std::abs(d) < 1e-9) break;
    s -= error / d;
  }
  double lo = 0, hi = 1;
  s = x;
  for (int i = 0; i < 100 && hi - lo > 1e-14; ++i) {
    s = (lo + hi) / 2;
    (along(s, c1x_, c2x_) < x ? lo : hi) = s;
  }
  return along(s, c1y_, c2y_);
}

double Animation::value(double elapsed) const {
  if (elapsed <= 0) return 0;
  // Ends on exactly 1: the jump from the last displacement is at most about kSettled.
  if (curve_ == Curve::spring) return elapsed >= duration_ ? 1 : 1 - springDisplacement(elapsed);
  // Stands before the division below, so a zero duration gives 1 at any positive time.
  if (duration_ <= 0 || elapsed >= duration_) return 1;
  const double x = elapsed / duration_;
  return curve_ == Curve::linear ? x : bezier(x);
}

std::ostream& operator<<(std::ostream& out, const Animation& a) {
  switch (a.curve()) {
    case Animation::Curve::linear: return out << "linear(" << a.duration() << ")";
    case Animation::Curve::bezier: return out << "bezier(" << a.duration() << ")";
    case Animation::Curve::spring: return out << "spring(" << a.duration() << ")";
  }
  return out;
}

AnimationCompletion::~AnimationCompletion() {
  if (action_) action_();
}

void withAnimation(const Animation& animation, const std::function<void()>& body, std::function<void()> completion) {
  Transaction transaction{animation, nullptr};
  if (completion) transaction.completion = std::make_shared<AnimationCompletion>(std::move(completion));
  const Transaction* outer = current;
  current = &transaction;
  // Declared after `transaction` and so destroyed before it: a completion that runs on the way out
  // sees the outer transaction as current, not this dying one. Being a destructor, it also
  // restores when `body` throws.
  struct Restore {
    const Transaction* outer;
    ~Restore() { current = outer; }
  } restore{outer};
  body();
  // `transaction` lets go of the completion here: it runs now unless an
  // animation adopted it.
}

const Transaction* currentTransaction() { return current; }

}  // namespace ui
