#pragma once

// One drag inside the application, from a view's `.onDrag` to a view's
// `.onDrop`, in the same window or another of ours. The source host makes
// it when the pointer moves far enough with the button held on a drag
// source, and announces it (Host::dragStarted). From then on the source
// host's own pointer events move it: each position goes through the router,
// which says which of our windows (and where in it) the pointer is over.
// The default router keeps the drag inside the source window; the window
// system side sets one that knows where every window stands, and may also
// feed the session directly (moved, drop, cancel). Releasing the button
// drops; Escape cancels. `ended` fires once, with whether a target took the
// drop, after the target's `perform`.
//
// A drag that carries files can also leave our windows: the window system
// side then sets an outside, which hears the moves while the router says the
// pointer is over none of our windows, hears when it comes back, and answers
// a drop there (whether another program took the files). Without an outside
// a drop over none of our windows is not taken.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Drop.hpp"

namespace ui {

class Host;

class DragSession : public std::enable_shared_from_this<DragSession> {
 public:
  // Where a position of the source window lies: one of our hosts and the
  // position in its window; null and the position in the source window when
  // it is over none of ours.
  using Router = std::function<std::pair<Host*, base::Point>(base::Point inSource)>;

  // Other programs' side of a drag, with positions in the source window.
  struct Outside {
    // The pointer is over none of our windows.
    std::function<void(base::Point inSource)> moved;
    // It came back over one of ours.
    std::function<void()> left;
    // The button came up over none of ours; answers whether a program took
    // the drop.
    std::function<bool(base::Point inSource)> drop;
    // The drag was cancelled: whatever was offered is withdrawn.
    std::function<void()> cancelled;
  };

  DragSession(DragPayload payload, Host& source, std::shared_ptr<const Bitmap> preview, base::Point grab);
  DragSession(std::vector<std::string> items, Host& source, std::shared_ptr<const Bitmap> preview, base::Point grab)
      : DragSession(DragPayload{std::move(items), {}}, source, std::move(preview), grab) {}
  DragSession(const DragSession&) = delete;
  DragSession& operator=(const DragSession&) = delete;

  const std::vector<std::string>& items() const { return payload_.items; }
  const std::string& text() const;
  // The files the drag offers to other programs (absolute paths).
  const std::vector<std::string>& files() const { return payload_.files; }
  // The dragged view as drawn when the drag began, and where in it the
  // pointer holds it: the window host shows it under the pointer.
  const std::shared_ptr<const Bitmap>& preview() const { return preview_; }
  base::Point grab() const { return grab_; }
  bool active() const { return active_; }
  // The host the drag is over now; null when over none of ours.
  Host* over() const;

  // Whether the pointer is over none of our windows with an outside set.
  bool outside() const { return outside_; }

  void setRouter(Router router) { router_ = std::move(router); }
  std::pair<Host*, base::Point> route(base::Point inSource) const;
  void setOutside(Outside outside);

  // The pointer is over `host` (null: none of ours) at `location` in its
  // window (in the source window when over none).
  void moved(Host* host, base::Point location);
  // The button came up there; answers whether a target took the drop.
  bool drop(Host* host, base::Point location);
  void cancel();

  base::Signal<bool>& ended() { return ended_; }
  // Fires after each move has reached the window under the pointer (and
  // that window's targets have heard of it): the window host places the
  // preview then, knowing which target it is over.
  base::Signal<>& followed() { return followed_; }

 private:
  using HostRef = base::WeakPtr<Host>;
  static HostRef ref(Host* host);
  void leaveCurrent();
  void leaveOutside();
  void finish(bool dropped);

  DragPayload payload_;
  HostRef source_;
  std::shared_ptr<const Bitmap> preview_;
  base::Point grab_;
  Router router_;
  HostRef over_;
  std::optional<Outside> outsideHooks_;  // set by the window side, for drags that may leave
  bool outside_ = false;  // the pointer is outside now
  bool active_ = true;
  base::Signal<bool> ended_;
  base::Signal<> followed_;
};

}  // namespace ui
