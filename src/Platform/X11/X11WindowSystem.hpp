#pragma once

// The window system on X11 (Xlib, XRandR, XInput2, XFixes), under an EWMH
// window manager. Everything it takes in and gives out is in model
// coordinates; X11's top-left root coordinates are converted here and
// nowhere else (x stays, y flips around the root window's height).
//
// - Panels and popups are override-redirect windows: the window manager
//   leaves them where they are put, and they are restacked directly above
//   the frame of another application's window with XConfigureWindow (read
//   back with XQueryTree, which also gives the true order of our panels,
//   absent from _NET_CLIENT_LIST_STACKING). A panel kept above a window is
//   restacked whenever the stacking changes. Managed windows are never
//   ordered so: asked through the window manager, openbox raised them to
//   the top instead (measured; see orderAbove).
// - Other applications' windows come from _NET_CLIENT_LIST_STACKING with
//   _NET_WM_PID, WM_CLASS and _NET_FRAME_EXTENTS, in the order of the
//   root's children. The window list is kept from the server's events
//   (X11Clients), the active window and the front application from
//   _NET_ACTIVE_WINDOW as it changes, the desktop shown from
//   _NET_CURRENT_DESKTOP: asking for any of them costs no round trip, so
//   opening a page waits for no reply from the server.
// - Before another client's window is managed its decoration is unknown:
//   the window manager's estimate for an ordinary window of ours, never
//   mapped (_NET_REQUEST_FRAME_EXTENTS), stands in for it.
// - Screens are XRandR monitors (the primary first); visible frames are
//   the window manager's work area on them, else leave out the docks' struts.
// - Hot keys are passive grabs on the root window, with the Caps Lock and
//   Num Lock variants. The clipboard is the CLIPBOARD selection.
// - Drags out to other programs speak XDND (see XdndSource); the pointer
//   stays with the window the drag began in, by its implicit grab.
// - Smooth scrolling comes from XInput2's scroll valuators; wheels and
//   pointers without them send the legacy buttons 4 to 7.
//
// Each concern has its collaborator beside this file: X11Input, X11Stacking,
// X11HotKeys, X11Clipboard, X11Screens, X11Clients and XdndSource. This
// class owns them, the connection and our windows, and routes the server's
// events to them. Events are read when the connection's descriptor becomes
// readable on the run loop; dispatchPending() delivers whatever is queued
// (tests call it while they poll).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/WindowSystem.hpp"

union _XEvent;

namespace platform::x11 {

class Clients;
class Clipboard;
class Connection;
class HotKeys;
class Input;
class Stacking;
class X11Window;
class XdndSource;

class X11WindowSystem final : public WindowSystem {
 public:
  // Connects to the display (nullptr: $DISPLAY) and starts watching it.
  static base::Result<std::unique_ptr<X11WindowSystem>> open(base::RunLoop& loop, const char* display = nullptr);
  ~X11WindowSystem() override;

  std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
  std::vector<WindowInfo> windowList() override;
  base::Status orderAbove(Window& panel, WindowId other) override;
  std::optional<Application> frontApplication() override;
  std::optional<long> currentDesktop() override { return desktop_; }
  std::optional<WindowId> activeWindow() override { return active_; }
  FrameExtents expectedDecoration() override { return expectedDecoration_; }
  std::vector<Screen> screens() override { return screens_; }
  base::Rect desktopFrame() override;
  base::Point pointerLocation() override;
  MouseButtons pressedButtons() override;
  base::Result<base::Subscription> registerHotKey(const KeyChord& chord, std::function<void()> action) override;
  std::vector<base::Result<base::Subscription>> registerHotKeys(std::vector<HotKeyRequest> requests) override;
  void setClipboardText(const std::string& text) override;
  void readClipboardText(std::function<void(std::optional<std::string>)> done) override;
  void beep() override;
  std::unique_ptr<OutwardDrag> beginOutwardDrag(Window& source, DragOffer offer) override;

  // Delivers every event already received or waiting on the connection.
  void dispatchPending();
  // Sends queued requests to the server; events read meanwhile are
  // delivered on the next turn.
  void flush();

  Connection& connection() { return *connection_; }
  int ourPid() const { return pid_; }

  // Whether a compositing manager runs on our screen (it owns the screen's
  // _NET_WM_CM_S<n> selection). Windows shaped to what they paint show real
  // transparency while one runs, and are cut to their outline while none
  // does; the selection's owner is watched, so a compositor started or
  // stopped while we run is followed.
  bool compositing() const { return compositing_; }

 private:
  friend class X11Window;
  class Offer;

  X11WindowSystem(base::RunLoop& loop, std::unique_ptr<Connection> connection);
  base::Status start();

  // Coordinates at the edge.
  double rootHeight() const { return rootHeight_; }
  base::Rect toModel(double x, double y, double width, double height) const;
  base::Rect toRoot(const base::Rect& model) const;

  void handle(_XEvent& event);
  void handleRootProperty(unsigned long atom);
  void setCompositing(bool compositing);
  void noteTime(unsigned long time);

  void windowCreated(X11Window& window);
  void windowGone(X11Window& window);
  void windowOrderedFront(X11Window& window);
  void windowOrderedOut(X11Window& window);
  X11Window* ours(unsigned long xid) const;
  // One of our windows as the window list describes it.
  WindowInfo describe(X11Window& window) const;
  void updateFocus();
  // A popup that takes the keyboard came on the screen, or left it (or
  // went): the keyboard is grabbed for the popup taken last, and let go
  // when none is left.
  void keyboardTaken(X11Window& window);
  void keyboardReleased(X11Window& window);
  void grabKeyboard(int attempt);

  void requestExpectedDecoration();
  void readExpectedDecoration();
  void refreshScreens();
  void refreshFrontApplication();
  void refreshDesktop();
  std::optional<Application> applicationOf(unsigned long xid);

  void drainSoon();

  // The root's children holding our windows on screen (a drag passes them over).
  std::set<unsigned long> ourTopLevels();
  base::Point rootPoint(base::Point model) const;

  base::RunLoop& loop_;
  std::unique_ptr<Connection> connection_;
  int pid_;
  int xiOpcode_ = 0;
  int randrEvent_ = 0;
  double rootWidth_ = 0;
  double rootHeight_ = 0;
  void* visual_ = nullptr;  // Visual*
  unsigned long colormap_ = 0;
  // The 32-bit visual with an alpha channel, for windows shaped to what they
  // paint; null when the server offers none (they then keep to their shape).
  void* argbVisual_ = nullptr;  // Visual*
  unsigned long argbColormap_ = 0;
  int fixesEvent_ = 0;
  unsigned long compositorSelection_ = 0;  // Atom _NET_WM_CM_S<screen>
  bool compositing_ = false;
  unsigned long utility_ = 0;  // unmapped window owning the clipboard and drags' data
  // An ordinary window, never mapped, whose frame extents the window manager
  // estimates on request: the decoration another client's window will get.
  unsigned long probe_ = 0;
  FrameExtents expectedDecoration_;
  unsigned long lastTime_ = 0;  // the latest server time seen
  base::Watch watch_;

  std::map<unsigned long, X11Window*> windows_;
  // Each window's presses, for the stacking.
  std::map<unsigned long, base::Subscription> presses_;
  unsigned long focused_ = 0;
  // The popups that take the keyboard, on the screen now, in the order
  // they came; the last holds the grab.
  std::vector<unsigned long> keyboardTakers_;
  // Another grab again, when the server refused one (another client held
  // the keyboard for a moment).
  base::Timer grabRetry_;
  // The delivery of events Xlib has queued, when one is due.
  base::Timer drainTimer_;
  // Another client's window changed its place or stacking since the last
  // othersRestacked.
  bool othersChanged_ = false;

  std::vector<Screen> screens_;
  std::optional<Application> front_;
  std::optional<long> desktop_;
  std::optional<WindowId> active_;

  std::unique_ptr<Input> input_;
  std::unique_ptr<Clients> clients_;  // the window list, kept from events
  std::unique_ptr<Stacking> stacking_;
  std::unique_ptr<HotKeys> hotKeys_;
  std::unique_ptr<Clipboard> clipboard_;  // uses utility_ as its window
  std::unique_ptr<XdndSource> xdnd_;      // drags out to other programs; uses utility_ as its window

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<X11WindowSystem> weak_{this};
};

}  // namespace platform::x11
