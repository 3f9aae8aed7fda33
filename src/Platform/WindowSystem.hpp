#pragma once

// The window system as the application needs it, in model coordinates
// (origin at the bottom left of the main screen, y up). Two implementations:
// FakeWindowSystem (in memory, for tests and headless runs) and
// X11WindowSystem (src/Platform/X11). Everything runs on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Result.hpp"
#include "Base/Signal.hpp"
#include "Platform/InputEvent.hpp"
#include "Platform/Key.hpp"
#include "Platform/Window.hpp"

namespace platform {

struct Screen {
  std::uint32_t id = 0;
  base::Rect frame;         // the whole screen
  base::Rect visibleFrame;  // less what docks and panels reserve
  bool operator==(const Screen&) const = default;
};

// Window layers: 0 is the layer of ordinary windows.
namespace layer {
inline constexpr int desktop = -1;
inline constexpr int normal = 0;
inline constexpr int above = 3;
inline constexpr int dock = 20;
}  // namespace layer

// One window of the window list, ours or another application's.
// How far a window manager's decoration (title bar, borders) stands out of a
// window on each side, in points.
struct FrameExtents {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  bool isZero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  bool operator==(const FrameExtents&) const = default;
};

struct WindowInfo {
  WindowId id = 0;
  int pid = 0;              // 0 when the window does not say
  std::string application;  // the application identity (ApplicationIdentity), "" when unknown
  base::Rect frame;         // outer frame, including the window manager's decoration
  FrameExtents decoration;  // the part of `frame` the decoration takes
  int layer = layer::normal;
  bool onScreen = true;     // false while minimised or unmapped
  bool ours = false;
  // The desktop (workspace) the window is on; none when it does not say or
  // it shows on every desktop.
  std::optional<long> desktop;
  bool operator==(const WindowInfo&) const = default;
};

// The application in front: the owner of the active window.
struct Application {
  int pid = 0;
  std::string identity;
  bool operator==(const Application&) const = default;
};

// What a drag that began in one of our windows offers to other programs:
// files by absolute path, handed over as a list of file URLs
// (text/uri-list).
struct DragOffer {
  std::vector<std::string> files;
  bool operator==(const DragOffer&) const = default;
};

// A drag from one of our windows while the pointer is over other programs'
// windows, in model coordinates. The application moves it while the pointer
// is outside our windows and drops it where the button comes up. Destroying
// it before a drop cancels it: the window it was over is told the drag left.
class OutwardDrag {
 public:
  virtual ~OutwardDrag() = default;
  // The pointer is at `screen`, outside our windows.
  virtual void move(base::Point screen) = 0;
  // The pointer came back over one of our windows (or the drag stops
  // offering): the other program's window it was over is told the drag left.
  virtual void leave() = 0;
  // The button came up at `screen`. Answers whether the window there said it
  // would take the offer; the handing over then goes on in the background,
  // and this object may be destroyed at once.
  virtual bool drop(base::Point screen) = 0;

 protected:
  OutwardDrag() = default;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // A new window, not yet on screen.
  virtual std::unique_ptr<Window> createWindow(const WindowOptions& options) = 0;

  // Every window, front to back, ours included (on-screen and off).
  virtual std::vector<WindowInfo> windowList() = 0;

  // Orders `panel` (on screen) directly above another application's window
  // and keeps it there when that window is raised or lowered, until the panel
  // is ordered otherwise (orderFront, orderOut, another orderAbove) or the
  // window goes away. Fails when the window is unknown, the order could not
  // be reached, or `panel` is of kind `window`: the window manager decides
  // where those stand.
  virtual base::Status orderAbove(Window& panel, WindowId other) = 0;

  // The application whose window is active; none when no window is.
  virtual std::optional<Application> frontApplication() = 0;
  base::Signal<> frontApplicationChanged;

  // The window the window manager says is active (another application's or
  // one of our managed windows; never a panel); none when no window is, or
  // the window system does not say. Kept from the window system's events.
  virtual std::optional<WindowId> activeWindow() { return std::nullopt; }
  base::Signal<> activeWindowChanged;

  // The desktop (workspace) shown now; none where the window manager keeps
  // none. Our panels, outside the window manager's care, show on every
  // desktop unless they follow it.
  virtual std::optional<long> currentDesktop() { return std::nullopt; }
  base::Signal<> desktopChanged;
  // Another application's window moved, was raised or lowered, or came or
  // went; at most once per turn of the loop.
  base::Signal<> othersRestacked;

  // How far the window manager's decoration will stand out of another
  // application's ordinary window, for placing one before it shows (its own
  // decoration is known only once it is managed): the window manager's own
  // estimate for an ordinary window; zero when it gives none.
  virtual FrameExtents expectedDecoration() { return {}; }

  // The screens, the main one first.
  virtual std::vector<Screen> screens() = 0;
  base::Signal<> screensChanged;
  // The bounds of the whole desktop in model coordinates. Rectangles that
  // other programs give from the desktop's top left convert with its height.
  virtual base::Rect desktopFrame() = 0;

  // The pointer in model coordinates, and the mouse buttons held.
  virtual base::Point pointerLocation() = 0;
  virtual MouseButtons pressedButtons() = 0;

  // A system-wide hot key: `action` runs on the main thread when the chord is
  // pressed, whichever application is in front (Caps Lock and Num Lock do not
  // matter). The registration lasts as long as the returned subscription.
  // Fails when another client holds the chord (the message then ends with
  // hotKeyTaken), or we registered it already.
  static constexpr std::string_view hotKeyTaken = " is taken by another application";
  static bool takenElsewhere(const base::Error& error) { return error.message.ends_with(hotKeyTaken); }
  virtual base::Result<base::Subscription> registerHotKey(const KeyChord& chord,
                                                         std::function<void()> action) = 0;
  // Several hot keys at once, each as registerHotKey() would take it alone:
  // one answer per request, in order. A backend may share one round trip
  // to the display among them.
  struct HotKeyRequest {
    KeyChord chord;
    std::function<void()> action;
  };
  virtual std::vector<base::Result<base::Subscription>> registerHotKeys(std::vector<HotKeyRequest> requests) {
    std::vector<base::Result<base::Subscription>> answers;
    answers.reserve(requests.size());
    for (HotKeyRequest& request : requests) answers.push_back(registerHotKey(request.chord, std::move(request.action)));
    return answers;
  }

  // The clipboard, plain text. Reading is asynchronous, since another program
  // may hold it; `done` runs exactly once (possibly before the call returns),
  // with nothing when the clipboard holds no text or its owner does not
  // answer in time.
  virtual void setClipboardText(const std::string& text) = 0;
  virtual void readClipboardText(std::function<void(std::optional<std::string>)> done) = 0;

  virtual void beep() = 0;

  // Starts offering `offer` to other programs for a drag that began in
  // `source` (the window that holds the pointer until the button comes up).
  virtual std::unique_ptr<OutwardDrag> beginOutwardDrag(Window& source, DragOffer offer) = 0;

 protected:
  WindowSystem() = default;
};

}  // namespace platform
