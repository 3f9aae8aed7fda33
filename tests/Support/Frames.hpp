#pragma once

// Views rebuild and windows repaint at most once a frame: a change made
// within a frame of the last rebuild is shown at the next frame rather than
// on the next turn of the loop. A test that settles a view after such a
// change moves virtual time on to that frame:
//
//   host.click(...);
//   testsupport::nextFrame(loop);   // rebuilt and repainted
//
// Everything else due within the frame (posted tasks, timers) runs too, as
// it would in the running application. A test that must not run more of the
// clock than the rebuild needs (a clock drawn from the loop's time, say)
// settles one host instead: the next turn, and on to its frame only when it
// waits for one.

#include "Base/RunLoop.hpp"
#include "UI/Animator.hpp"
#include "UI/Host.hpp"

namespace testsupport {

inline void nextFrame(base::ManualRunLoop& loop) { loop.advance(ui::Animator::kFrameInterval); }

inline void settle(base::ManualRunLoop& loop, const ui::Host& host) {
  loop.runPending();
  constexpr double step = 0.001;
  for (double waited = 0; host.needsLayout() && waited < ui::Animator::kFrameInterval; waited += step) {
    loop.advance(step);
  }
}

}  // namespace testsupport
