#include "Quorvel/Onboarding/DemoClock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Onboarding/DemoPictures.hpp"

namespace app {

double ramp(double t, double a, double b) {
  double s = (t - a) / (b - a);
  if (std::isnan(s)) return 0;
  s = std::clamp(s, 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

PowerSaverKey::Value PowerSaverKey::defaultValue() { return [] { return platform::DesktopServices::powerSaver(); }; }

namespace {

// `t` wrapped into one loop of `duration`, never negative; 0 for a loop that
// has no length or a time that is not a number.
double wrapped(double t, double duration) {
  if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(t)) return 0;
  double r = std::fmod(t, duration);
  return r < 0 ? r + duration : r;
}

// The floor modulo: in 0 ..< n for any k, also a negative one.
long long floorMod(long long k, long long n) { return ((k % n) + n) % n; }

constexpr double kTolerance = 1e-6;

DemoTiming stepping(const std::vector<double>& keyframes, double elapsed) {
  DemoTiming timing;
  timing.mode = DemoTiming::Mode::stepping;
  const auto count = static_cast<long long>(keyframes.size());
  // A clock that is not a number (never on a monotonic clock) shows the
  // first still and waits one step.
  if (!std::isfinite(elapsed)) elapsed = 0;
  // A timer due at a step's (or a fade's) very moment lands on it, whatever
  // the rounding of the clock's sums.
  const double step = std::floor(elapsed / DemoClock::stepInterval + kTolerance);
  const auto k = static_cast<long long>(step);
  timing.still = static_cast<int>(floorMod(k, count));
  timing.time = keyframes[static_cast<std::size_t>(timing.still)];
  const double intoStep = std::max(0.0, elapsed - step * DemoClock::stepInterval);
  const double toNextStep = DemoClock::stepInterval - intoStep;
  // Every still but the first of the loop's start fades in over the one
  // before it.
  if (k != 0 && intoStep < DemoClock::fadeDuration - kTolerance) {
    timing.fadingFrom = keyframes[static_cast<std::size_t>(floorMod(k - 1, count))];
    timing.fade = ramp(intoStep, 0, DemoClock::fadeDuration);  // eased in and out
    timing.nextFrameIn = std::min(DemoClock::powerSaverFrameInterval, DemoClock::fadeDuration - intoStep);
  } else {
    timing.nextFrameIn = toNextStep;
  }
  return timing;
}

}  // namespace

DemoTiming demoTiming(const DemoClockSettings& settings, double start, double now) {
  DemoTiming timing;
  if (settings.fixed) {
    timing.mode = DemoTiming::Mode::fixed;
    timing.time = wrapped(*settings.fixed, settings.duration);
    return timing;
  }
  if (!settings.visible) {
    timing.mode = DemoTiming::Mode::hidden;
    timing.time = settings.keyframes.empty() ? 0 : settings.keyframes.back();
    return timing;
  }
  if (settings.reduceMotion) {
    // Without keyframes there is nothing to step through: the still at 0.
    if (settings.keyframes.empty()) {
      timing.mode = DemoTiming::Mode::stepping;
      return timing;
    }
    return stepping(settings.keyframes, now - start);
  }
  timing.mode = DemoTiming::Mode::animated;
  timing.time = wrapped(now - start, settings.duration);
  timing.nextFrameIn = settings.powerSaver ? DemoClock::powerSaverFrameInterval : DemoClock::frameInterval;
  return timing;
}

namespace {

// What a clock keeps between its builds. Changed in place while the body
// runs, so keeping it asks for no redraw.
struct ClockMemo {
  double start = 0;
  bool visible = true;
  std::uint64_t frame = 0;
  // The pictures of still layers, when no one above keeps them.
  std::shared_ptr<DemoPictures> pictures;
};

}  // namespace

ui::View DemoClock::body(ui::Ctx& ctx) const {
  const double now = ctx.environment<ClockKey>()->monotonic();
  const bool visible = ctx.environment<DemoVisibleKey>();
  auto memo = *ctx.state<std::shared_ptr<ClockMemo>>("memo", std::make_shared<ClockMemo>(ClockMemo{now, visible}));
  // Becoming visible again starts the loop afresh.
  if (visible && !memo->visible) memo->start = now;
  memo->visible = visible;

  DemoClockSettings settings{
      .duration = duration,
      .keyframes = keyframes,
      .visible = visible,
      .fixed = ctx.environment<DemoTimeKey>(),
      .reduceMotion = ctx.environment<ReduceMotionKey>(),
  };
  // Asked only when it matters, at each animated frame.
  if (!settings.fixed && settings.visible && !settings.reduceMotion) {
    const auto& powerSaver = ctx.environment<PowerSaverKey>();
    settings.powerSaver = powerSaver && powerSaver();
  }
  const DemoTiming timing = demoTiming(settings, memo->start, now);

  auto draw = [&](double t) { return content ? content(t) : ui::View(); };
  std::vector<ui::View> layers;
  if (timing.fadingFrom) layers.push_back(draw(*timing.fadingFrom).opacity(1 - timing.fade));
  layers.push_back(draw(timing.time).opacity(timing.fade).id("still-" + std::to_string(timing.still)));
  ui::View shown = ui::ZStack(std::move(layers));
  if (!ctx.environment<DemoPicturesKey>()) {
    if (!memo->pictures) memo->pictures = std::make_shared<DemoPictures>();
    shown = shown.environment<DemoPicturesKey>(memo->pictures);
  }
  if (!timing.nextFrameIn) return shown;

  // The next frame: a task whose identity changes with every frame, so each
  // build schedules one timer on the host's loop and a build without one
  // (hidden, fixed) cancels it.
  auto tick = ctx.state<std::uint64_t>("tick", 0);
  return shown.task(std::to_string(++memo->frame), *timing.nextFrameIn, [tick] { tick.set(tick.get() + 1); });
}

}  // namespace app
