#pragma once

// One of our windows on X11. Panels and popups are override-redirect (no
// window manager frame, never moved by it); windows are managed. The surface
// is a client-side buffer put to the window with XPutImage; exposed parts are
// put again from it, so the application repaints only when the content
// changes or the size does.

#include <cstdint>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/ScrollGesture.hpp"
#include "Platform/Window.hpp"

namespace platform::x11 {

class X11WindowSystem;

class X11Window final : public Window {
 public:
  X11Window(X11WindowSystem& system, const WindowOptions& options);
  ~X11Window() override;

  WindowId id() const override { return xid_; }
  WindowKind kind() const override { return options_.kind; }
  base::Rect frame() const override { return frame_; }
  void setFrame(const base::Rect& frame) override;
  bool isVisible() const override { return visible_; }
  void orderFront() override;
  void orderOut() override;
  double alpha() const override { return options_.alpha; }
  void setAlpha(double alpha) override;
  ClickThrough clickThrough() const override { return options_.clickThrough; }
  void setClickThrough(ClickThrough clickThrough) override;
  void setTitle(const std::string& title) override;
  bool isKey() const override;
  void makeKey() override;
  ImageBuffer& surface() override;
  void present(std::optional<base::Rect> damage = std::nullopt) override;

  bool overrideRedirect() const { return options_.kind != WindowKind::window; }
  unsigned long xid() const { return xid_; }

 private:
  friend class X11WindowSystem;
  friend class Input;  // delivers scrolls through the gesture

  // WM_NORMAL_HINTS for a managed window at `root` (root coordinates).
  void setSizeHints(const base::Rect& root);
  void configured(int x, int y, int width, int height, bool rootCoordinates);
  void mapped();
  // A VisibilityNotify's state.
  void visibility(int state);
  void exposed(int x, int y, int width, int height);
  void put(int x, int y, int width, int height);
  // Shapes a window that keeps to what it paints: while a compositor runs
  // it shows the surface's own transparency (the pointer still passes
  // where nothing is painted); else it is cut down to what the surface
  // paints at least half opaque.
  void shapeToPainted();
  // A 1-bit mask of the pixels painted at least half opaque; None when it
  // cannot be made.
  unsigned long paintedMask();
  // Whether the pixels go to the screen with their alpha, for a compositor
  // to blend.
  bool blended() const;
  void compositingChanged();
  // Precise scrolling has no phases on X11: the gesture gives them.
  void scrolled(const ScrollEvent& event) { scrollGesture_.scrolled(event); }

  X11WindowSystem* system_;
  unsigned long xid_ = 0;
  void* gc_ = nullptr;  // GC
  WindowOptions options_;
  base::Rect frame_;
  bool visible_ = false;
  bool keyWhenMapped_ = false;
  ImageBuffer surface_;
  // Whether the surface holds an image presented since it was last sized:
  // until then an exposure puts nothing, or the window would first show a
  // uniform fill and the content only on the first present.
  bool presented_ = false;
  bool argb_ = false;  // made with the 32-bit visual
  std::vector<std::uint32_t> opaque_;  // put's scratch: pixels shown without a compositor
  ScrollGesture scrollGesture_;
};

}  // namespace platform::x11
