/*
 * Sideways scrolling is turned into a page offset on the sidebar state. Each event goes through
 * handle, which sums its steps, settles the gesture's direction once, and then either moves the
 * offset or leaves the event to the views. The end of a horizontal gesture goes to finish, which
 * animates the page out or back. Until that animation's completion clears swiping_, handle changes
 * nothing.
 */
#include "Quorvel/Controller/SpaceSwipe.hpp"

#include <algorithm>
#include <cmath>

#include "Base/Check.hpp"
#include "UI/Animation.hpp"

namespace app {

namespace {

using Phase = platform::ScrollEvent::Phase;

double step(double delta) {
  // A single NaN added to the sums would stay in them for the rest of the gesture.
  if (!std::isfinite(delta)) return 0;
  return std::clamp(delta, -SpaceSwipe::maxStep, SpaceSwipe::maxStep);
}

}  // namespace

SpaceSwipe::SpaceSwipe(base::RunLoop& loop, bool reduceMotion, OpenLibrary openLibrary)
    : animator_(&loop), openLibrary_(std::move(openLibrary)) {
  QV_CHECK(openLibrary_);
  animator_.setReduceMotion(reduceMotion);
}

bool SpaceSwipe::handle(const platform::ScrollEvent& event, double panelHeight,
                        const std::shared_ptr<sidebar::SidebarState>& state) {
  if (!event.precise || !state || state->drafting() || state->libraryOpen()) return false;
  // Inertia after the fingers lifted: a swipe's is swallowed, a scroll's
  // goes on to the list.
  if (event.phase == Phase::none) return event.momentum && swipe_.horizontal == true;
  // A gesture that begins during the animation never sets inGesture_, so its later steps move
  // nothing even once the animation is over.
  if (swiping_) return swipe_.horizontal == true;

  if (event.phase == Phase::began) {
    const bool overBottomBar = panelHeight - event.location.y < bottomBand;
    // In a panel 800 high, a start at y 760 leaves 40, under 50, so the gesture is settled as not
    // horizontal before it moves.
    swipe_ = Movement{.horizontal = overBottomBar ? std::optional<bool>(false) : std::nullopt};
    lastStep_ = 0;
    inGesture_ = true;
  }
  // A step of no gesture (its end already came) moves nothing.
  if (!inGesture_) return swipe_.horizontal == true;
  swipe_.x += step(event.dx);
  swipe_.y += step(event.dy);
  if (step(event.dx) != 0) lastStep_ = step(event.dx);

  if (!swipe_.horizontal) {
    if (std::max(std::abs(swipe_.x), std::abs(swipe_.y)) <= decisionDistance) return false;
    // With x 7 and y 4, 7 exceeds 6 and it is a swipe; with y 5 the bar is 7.5 and the views keep
    // it.
    swipe_.horizontal = std::abs(swipe_.x) > horizontalRatio * std::abs(swipe_.y);
  }
  const bool last = event.phase == Phase::ended || event.phase == Phase::cancelled;
  if (last) inGesture_ = false;
  if (!*swipe_.horizontal) return false;

  if (!last) {
    const bool anywhere = !state->visibleSpaces().empty();
    const double offset = anywhere ? swipe_.x : swipe_.x * damping;
    state->setSwipeOffset(std::clamp(offset, -pageWidth, pageWidth));
    return true;
  }
  finish(event, state);
  return true;
}

void SpaceSwipe::finish(const platform::ScrollEvent& event, const std::shared_ptr<sidebar::SidebarState>& state) {
  const std::vector<int> visible = state->visibleSpaces();
  const int count = static_cast<int>(visible.size());
  auto at = std::ranges::find(visible, state->spaceIndex());
  const int position = at == visible.end() ? 0 : static_cast<int>(at - visible.begin());
  // Fingers moving left lead to the next Space.
  const int direction = swipe_.x < 0 ? 1 : -1;
  const bool commits = event.phase == Phase::ended && count > 0 &&
                       (std::abs(swipe_.x) > commitDistance || std::abs(lastStep_) > flickSpeed);
  // Set before animate, so a completion that runs at once is not overwritten. The sums are cleared
  // but horizontal stays, since handle still needs it to swallow the inertia.
  swiping_ = true;
  swipe_.x = 0;
  swipe_.y = 0;
  std::weak_ptr<sidebar::SidebarState> weak = state;
  auto follow = [weak](double offset) {
    if (auto s = weak.lock()) s->setSwipeOffset(offset);
  };

  if (!commits) {
    animator_.animate("swipe", state->swipeOffset(), 0, ui::Animation::spring(returnResponse, returnDamping), follow,
                      {}, [this] { swiping_ = false; });
    return;
  }
  ui::withAnimation(ui::Animation::linear(leaveDuration), [&] { state->setSwipeLeaving(true); });
  animator_.animate("swipe", state->swipeOffset(), -direction * pageWidth, ui::Animation::easeOut(moveDuration),
                    follow, {}, [this, weak, direction, position, count] {
                      if (auto s = weak.lock()) {
                        // Of 3 Spaces, position 2 going forward gives 3, which opens the form;
                        // position 0 going back gives -1, which opens the Library.
                        const int target = position + direction;
                        if (target >= 0 && target < count) {
                          s->switchSpace(direction);
                        } else if (direction < 0) {
                          openLibrary_(*s);
                        } else {
                          s->setDrafting(true);
                        }
                        s->setSwipeOffset(0);
                        s->setSwipeLeaving(false);
                      }
                      // Outside the check on the state, so swiping resumes even when the state is
                      // gone.
                      swiping_ = false;
                    });
}

}  // namespace app
