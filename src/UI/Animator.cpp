/*
 * Steps all keyed values from one repeating timer, which starts on demand and stops itself once no
 * value is left and framesUntil_ has passed. Each tick works out the new values first and then
 * calls out in a fixed order: steps, the frame signal, finished handlers, completions. Single
 * repaints have a timer of their own.
 */
#include "UI/Animator.hpp"

#include <vector>

namespace ui {

double Animator::now() const { return loop_ ? loop_->clock().monotonic() : 0; }

void Animator::animate(const std::string& key, double from, double to, const Animation& animation,
                       std::function<void(double)> step, std::shared_ptr<AnimationCompletion> completion,
                       std::function<void()> finished) {
  values_.erase(key);
  if (!enabled() || animation.duration() <= 0 || from == to) {
    step(to);
    if (finished) finished();
    return;
  }
  values_.emplace(key, Value{from, to, now(), animation, std::move(step), std::move(completion), std::move(finished)});
  ensureFrames();
}

void Animator::cancel(const std::string& key) { values_.erase(key); }

void Animator::keepFramesUntil(double time) {
  if (!enabled()) return;
  if (time > framesUntil_) framesUntil_ = time;
  ensureFrames();
}

void Animator::repaintAt(double time) {
  if (!loop_) return;
  // A pending request at or before `time` already covers this one; a later one is replaced.
  if (repaintTimer_.active() && repaintTime_ <= time) return;
  repaintTime_ = time;
  repaintTimer_ = loop_->schedule(time - now(), [this] { repaint_.emit(); });
}

void Animator::ensureFrames() {
  if (frames_.active() || !loop_) return;
  frames_ = loop_->every(kFrameInterval, [this] { tick(); });
}

void Animator::tick() {
  const double t = now();
  // Steps are gathered before any runs, because a step may call animate() or cancel() and change
  // values_ during the walk.
  std::vector<std::pair<std::function<void(double)>, double>> steps;
  std::vector<Value> done;
  for (auto it = values_.begin(); it != values_.end();) {
    Value& v = it->second;
    const double elapsed = t - v.start;
    if (elapsed >= v.animation.duration()) {
      steps.emplace_back(v.step, v.to);
      done.push_back(std::move(v));
      it = values_.erase(it);
    } else {
      steps.emplace_back(v.step, v.from + (v.to - v.from) * v.animation.value(elapsed));
      ++it;
    }
  }
  // Decided before the callbacks, so that an animation started by one of them can start the frames
  // again through ensureFrames().
  if (values_.empty() && t >= framesUntil_) frames_.cancel();
  stepping_ = true;
  for (auto& [step, value] : steps) step(value);
  stepping_ = false;
  frame_.emit();
  for (Value& v : done) {
    if (v.finished) v.finished();
  }
  done.clear();  // completions let go last
}

}  // namespace ui
