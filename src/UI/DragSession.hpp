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

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "UI/Bitmap.hpp"

namespace ui {

class Host;

class DragSession : public std::enable_shared_from_this<DragSession> {
 public:
  // Where a position of the source window lies: one of our hosts (null:
  // none) and the position in its window.
  using Router = std::function<std::pair<Host*, base::Point>(base::Point inSource)>;

  DragSession(std::vector<std::string> items, Host& source, std::shared_ptr<const Bitmap> preview, base::Point grab);
  DragSession(const DragSession&) = delete;
  DragSession& operator=(const DragSession&) = delete;

  const std::vector<std::string>& items() const { return items_; }
  const std::string& text() const;
  // The dragged view as drawn when the drag began, and where in it the
  // pointer holds it: the window host shows it under the pointer.
  const std::shared_ptr<const Bitmap>& preview() const { return preview_; }
  base::Point grab() const { return grab_; }
  bool active() const { return active_; }
  // The host the drag is over now; null when over none of ours.
  Host* over() const;

  void setRouter(Router router) { router_ = std::move(router); }
  std::pair<Host*, base::Point> route(base::Point inSource) const;

  // The pointer is over `host` (null: none of ours) at `location` in its window.
  void moved(Host* host, base::Point location);
  // The button came up there; answers whether a target took the drop.
  bool drop(Host* host, base::Point location);
  void cancel();

  base::Signal<bool>& ended() { return ended_; }

 private:
  struct HostRef {
    Host* host = nullptr;
    std::weak_ptr<bool> alive;
    Host* get() const { return alive.expired() ? nullptr : host; }
  };
  static HostRef ref(Host* host);
  void leaveCurrent();
  void finish(bool dropped);

  std::vector<std::string> items_;
  HostRef source_;
  std::shared_ptr<const Bitmap> preview_;
  base::Point grab_;
  Router router_;
  HostRef over_;
  bool active_ = true;
  base::Signal<bool> ended_;
};

}  // namespace ui
