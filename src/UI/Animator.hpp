#pragma once

// Drives animations on the run loop's clock, one frame every 1/60 second
// while anything animates: values (scroll offsets) step toward their ends,
// and whoever shows layout animations is told to repaint. With reduced
// motion every animation ends as it starts. Without a loop nothing animates.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Base/RunLoop.hpp"
#include "Base/Signal.hpp"
#include "UI/Animation.hpp"

namespace ui {

class Animator {
 public:
  static constexpr double kFrameInterval = 1.0 / 60;

  explicit Animator(base::RunLoop* loop) : loop_(loop) {}
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;

  void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
  bool reduceMotion() const { return reduceMotion_; }
  // Whether animations can run at all: a loop, and motion not reduced.
  bool enabled() const { return loop_ && !reduceMotion_; }
  // Seconds on the loop's monotonic clock (0 without a loop).
  double now() const;

  // Moves a value from `from` to `to` along `animation`: `step` gets the
  // value at every frame and exactly `to` at the end; then `finished` runs
  // and the completion is let go. Starting another animation under the same
  // key replaces this one where it stands (its completion is let go then).
  // When animations cannot run, `step(to)` and `finished` run at once.
  void animate(const std::string& key, double from, double to, const Animation& animation,
               std::function<void(double)> step, std::shared_ptr<AnimationCompletion> completion = {},
               std::function<void()> finished = {});
  // Stops the animation under `key` where it stands.
  void cancel(const std::string& key);
  bool isAnimating(const std::string& key) const { return values_.contains(key); }
  // Whether a frame is stepping the values now: what their steps change
  // moves what is shown from one frame to the next.
  bool stepping() const { return stepping_; }

  // Frames go on at least until `time` (on the monotonic clock), for
  // animations drawn at paint time.
  void keepFramesUntil(double time);
  // Fires on every frame.
  base::Signal<>& frame() { return frame_; }

  // Asks for one repaint at `time` (on the monotonic clock), for what is
  // drawn from the clock while painting (a spinner): each paint asks for the
  // next, so the asking stops when the view is no longer painted. Requests
  // fold into the earliest. Needs a loop; reduced motion does not stop it,
  // since such a view shows that work goes on rather than moving between
  // layouts.
  void repaintAt(double time);
  // Fires at the asked time: the window should repaint.
  base::Signal<>& repaint() { return repaint_; }

 private:
  struct Value {
    double from, to, start;
    Animation animation;
    std::function<void(double)> step;
    std::shared_ptr<AnimationCompletion> completion;
    std::function<void()> finished;
  };

  void ensureFrames();
  void tick();

  base::RunLoop* loop_;
  bool reduceMotion_ = false;
  bool stepping_ = false;
  std::unordered_map<std::string, Value> values_;
  double framesUntil_ = -1;
  base::Timer frames_;
  base::Signal<> frame_;
  double repaintTime_ = 0;
  base::Timer repaintTimer_;
  base::Signal<> repaint_;
};

}  // namespace ui
