#pragma once

// The clock of the onboarding's demonstrations: a view that turns time on
// the run loop's monotonic clock into a demo time and draws its content at
// that time, with still frames where motion is unwanted or the demonstration
// cannot be seen.
//
//   DemoClock{.duration = 7, .keyframes = {0.4, 2, 4.5}, .content = [](double t) {
//     return DemoPage{...}.opacity(ramp(t, 0.6, 1.4));
//   }}
//
// What it draws, in this order of precedence:
// - fixed (DemoTimeKey holds a time): that time, wrapped into one loop; no
//   timer runs.
// - hidden (DemoVisibleKey false): the last keyframe, or 0 without any; no
//   timer runs.
// - stepping (motion reduced): one keyframe after another, each for 2.2
//   seconds, the next fading in over 0.6 seconds; after the last, the first.
// - animated: the time since the loop began, wrapped into one loop, a frame
//   every 1/60 second (1/30 while the desktop saves power).
// The loop begins when the view first appears and again whenever it becomes
// visible. Time is read from ClockKey's monotonic clock (the run loop's),
// reduced motion from ReduceMotionKey; redraws are scheduled on the host's
// run loop. Main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "UI/Views.hpp"

namespace app {

// The eased progress of `t` from `a` to `b`: 0 up to a, 1 from b, a smooth
// step between; 0 when the progress is not a number (a equal to b, say).
double ramp(double t, double a, double b);

// False while the demonstration cannot be seen (the window is not key or is
// covered).
struct DemoVisibleKey {
  using Value = bool;
  static Value defaultValue() { return true; }
};

// A fixed demo time for every demonstration inside; nothing in the
// application sets it.
struct DemoTimeKey {
  using Value = std::optional<double>;
  static Value defaultValue() { return std::nullopt; }
};

// Whether the desktop runs a power-saving profile; asked each time a frame is
// drawn, so it must be cheap. The desktop's answer unless a test gives one.
struct PowerSaverKey {
  using Value = std::function<bool()>;
  static Value defaultValue();
};

// What a clock draws at one moment: the pure part of DemoClock.
struct DemoTiming {
  enum class Mode { fixed, hidden, stepping, animated };

  Mode mode = Mode::hidden;
  double time = 0;  // the demo time to draw
  // Stepping: the index of the keyframe shown, and while it fades in, the
  // time of the still it replaces and how far the new one has come (0...1,
  // eased; 1 when not fading).
  int still = 0;
  std::optional<double> fadingFrom;
  double fade = 1;
  // Seconds until the next frame is due; none: nothing changes, no timer.
  std::optional<double> nextFrameIn;

  bool operator==(const DemoTiming&) const = default;
};

struct DemoClockSettings {
  double duration = 0;
  std::vector<double> keyframes;
  bool visible = true;
  std::optional<double> fixed;
  bool reduceMotion = false;
  bool powerSaver = false;
};

// What the clock draws at monotonic time `now` for a loop begun at `start`.
DemoTiming demoTiming(const DemoClockSettings& settings, double start, double now);

struct DemoClock {
  static constexpr double stepInterval = 2.2;
  static constexpr double fadeDuration = 0.6;
  static constexpr double frameInterval = 1.0 / 60;
  static constexpr double powerSaverFrameInterval = 1.0 / 30;

  double duration = 1;                         // seconds, one loop
  std::vector<double> keyframes;               // seconds, ascending
  std::function<ui::View(double t)> content;  // depends on nothing but t

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
