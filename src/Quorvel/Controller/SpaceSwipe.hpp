#pragma once

// The Space swipe: two fingers moved sideways over a sidebar panel slide the
// current Space's page out and the next or previous one in. Fed with every
// scroll event of a panel before its views see it; it takes the events of a
// gesture it decides is a swipe and leaves the others to the views.
//
// A gesture is decided once, after it has moved 6 points: horizontal when
// its sideways movement is more than 1.5 times its vertical one; a gesture
// that begins within 50 points of the panel's bottom (the bottom bar) is
// never a swipe. While the fingers move, the state's `swipeOffset` follows
// them within one page width either way. When they lift, the swipe commits
// if it went a third of a page or ended in a flick (a last sideways step of
// more than 6 points): the page slides out and the next Space becomes current, or past
// the last Space the new-Space form opens, before the first the Library;
// otherwise the page springs back. Until that animation ends, the panel's
// scroll events are swallowed when the gesture was a swipe; so is the
// inertia that follows a swipe. Nothing is taken while the new-Space form or
// the Library is open.
//
// Deltas that are not numbers count as none, and each step counts at most
// `maxStep` points, so a broken event stream can neither push the offset
// past a page nor end one gesture twice. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "Base/RunLoop.hpp"
#include "Platform/InputEvent.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Animator.hpp"

namespace app {

class SpaceSwipe {
 public:
  static constexpr double bottomBand = 50;
  static constexpr double decisionDistance = 6;
  static constexpr double horizontalRatio = 1.5;
  // A page of the swipe is as wide as the sidebar.
  static constexpr double pageWidth = sidebar::SidebarWindows::sidebarWidth;
  // How far the pages follow the fingers when there is no Space to go to.
  static constexpr double damping = 0.15;
  static constexpr double commitDistance = pageWidth / 3;
  static constexpr double flickSpeed = 6;
  static constexpr double leaveDuration = 0.07;
  static constexpr double moveDuration = 0.2;
  static constexpr double returnResponse = 0.25;
  static constexpr double returnDamping = 1.0;
  // The most one event's delta counts, points.
  static constexpr double maxStep = 1000;

  // The movement summed since the gesture began, and whether it is a swipe
  // (none while undecided).
  struct Movement {
    double x = 0;
    double y = 0;
    std::optional<bool> horizontal;
  };

  // Asks the controller to open the Library for a state.
  using OpenLibrary = std::function<void(sidebar::SidebarState&)>;

  // `loop` drives the animations; with reduced motion they end as they start.
  SpaceSwipe(base::RunLoop& loop, bool reduceMotion, OpenLibrary openLibrary);

  // One scroll event over a panel `panelHeight` points high that shows
  // `state`; whether it was used for a swipe (the views must not see it).
  bool handle(const platform::ScrollEvent& event, double panelHeight,
              const std::shared_ptr<sidebar::SidebarState>& state);

  const Movement& swipe() const { return swipe_; }
  // A swipe's last animation is running.
  bool swiping() const { return swiping_; }

 private:
  void finish(const platform::ScrollEvent& event, const std::shared_ptr<sidebar::SidebarState>& state);

  ui::Animator animator_;
  OpenLibrary openLibrary_;
  Movement swipe_;
  bool swiping_ = false;
  // The gesture's last sideways step: its speed as the fingers lift. X11
  // ends a gesture with an event of its own, after the fingers rest, that
  // moves nothing.
  double lastStep_ = 0;
  // Between a gesture's beginning and its end: steps outside one are not
  // added to anything.
  bool inGesture_ = false;
};

}  // namespace app
