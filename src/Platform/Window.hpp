#pragma once

// One of our own windows: a sidebar panel, a popup, or an ordinary window
// (Library, settings, onboarding). It has a frame in model coordinates, a
// pixel buffer to paint, and delivers input and the user's close and
// minimise requests. Made by WindowSystem::createWindow; destroying it takes
// it off the screen.

#include <cstdint>
#include <optional>
#include <string>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Platform/ImageBuffer.hpp"
#include "Platform/InputEvent.hpp"

namespace platform {

// Windows of every application, ours included, are named by one number.
using WindowId = std::uint64_t;

enum class WindowKind : std::uint8_t {
  // Undecorated, outside the window manager's control, kept where it is put
  // (the sidebar panel, the command bar, overlays).
  panel,
  // A managed window with the window manager's frame unless borderless.
  window,
  // A menu, popover or tooltip: undecorated, above everything.
  popup,
};

enum class WindowLevel : std::uint8_t { normal, floating };

enum class ClickThrough : std::uint8_t { no, yes };
// Which part of the window shows: all of it, or only what its content paints
// (the rest shows what lies behind and lets the pointer through). A window
// whose outline is not a rectangle (a rounded menu, the command bar, a drag
// preview) or that is laid over others with little drawn on it (an overlay)
// keeps to what it paints: while a compositing manager runs it is blended
// with its own transparency; without one it is cut to the pixels painted at
// least half opaque, which show fully opaque.
enum class Shape : std::uint8_t { whole, painted };
enum class Borderless : std::uint8_t { no, yes };
// A fixed-size window keeps the size the application gives it: the window
// manager offers no resizing (windows only; panels and popups are never
// resized by anyone but us).
enum class Resizable : std::uint8_t { yes, no };
// A popup that takes the keyboard while it is on the screen (an open menu,
// an alert): every key comes to it, whichever window has the focus, as a
// menu on this desktop holds the keyboard while it is open, and the focus
// is where it was when the popup goes. The popup taken last has the keys;
// when it goes they return to the one before.
enum class TakesKeyboard : std::uint8_t { no, yes };

struct WindowOptions {
  WindowKind kind = WindowKind::panel;
  base::Rect frame{0, 0, 257, 949};  // model coordinates
  std::string title;
  WindowLevel level = WindowLevel::normal;
  Borderless borderless = Borderless::no;  // windows only; panels and popups never have a frame
  ClickThrough clickThrough = ClickThrough::no;
  double alpha = 1;
  Shape shape = Shape::whole;
  Resizable resizable = Resizable::yes;
  TakesKeyboard takesKeyboard = TakesKeyboard::no;  // popups only
};

class Window {
 public:
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  virtual WindowId id() const = 0;
  virtual WindowKind kind() const = 0;

  // The content rectangle in model coordinates. A frame is kept as given,
  // also when it stands partly off screen.
  virtual base::Rect frame() const = 0;
  virtual void setFrame(const base::Rect& frame) = 0;

  // Shows the window above our other windows, or takes it off the screen.
  virtual bool isVisible() const = 0;
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;

  virtual double alpha() const = 0;
  virtual void setAlpha(double alpha) = 0;  // limited to 0 ... 1
  virtual ClickThrough clickThrough() const = 0;
  virtual void setClickThrough(ClickThrough clickThrough) = 0;
  virtual void setTitle(const std::string& title) = 0;

  // The key window receives key events.
  virtual bool isKey() const = 0;
  virtual void makeKey() = 0;

  // The pixels to paint, sized to the frame (one pixel per point). Paint, then
  // present the part that changed (surface coordinates; none: everything).
  virtual ImageBuffer& surface() = 0;
  virtual void present(std::optional<base::Rect> damage = std::nullopt) = 0;

  base::Signal<const InputEvent&> input;
  base::Signal<> closeRequested;     // the user asked to close it (title bar, window menu)
  base::Signal<> minimizeRequested;  // the user asked to minimise it; it stays as it is
  base::Signal<bool> keyChanged;     // became key (true) or stopped being key (false)
  base::Signal<> needsDisplay;       // the content was lost or resized: paint and present again

  // Whether none of the window can be seen, covered whole by other windows,
  // as far as the window system tells (never while a compositor draws every
  // window on its own, nor while the window is off the screen): nothing
  // needs painting until it is seen again.
  bool obscured() const { return obscured_; }

  // Whether anything of the window can be seen: it is on the screen, not
  // fully transparent, and not covered whole. A window out of sight (hidden,
  // faded out, transparent for good as a headless panel is, or covered)
  // needs no frames until it comes into sight. Told as it changes.
  bool inSight() const { return isVisible() && alpha() > 0 && !obscured_; }
  base::Signal<bool> sightChanged;

 protected:
  Window() = default;
  void setObscured(bool obscured) {
    obscured_ = obscured;
    sightMayHaveChanged();
  }
  // Called by a window system after what inSight() reads may have changed
  // (ordered in or out, a new alpha, covered or seen).
  void sightMayHaveChanged() {
    const bool now = inSight();
    if (now == toldInSight_) return;
    toldInSight_ = now;
    sightChanged.emit(now);
  }

 private:
  bool obscured_ = false;
  bool toldInSight_ = false;  // a window starts off the screen
};

}  // namespace platform
