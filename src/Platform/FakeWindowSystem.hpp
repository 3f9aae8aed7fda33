#pragma once

// The window system in memory. Our windows and other applications' windows
// stand in one front-to-back order; the front application, the screens, the
// pointer, hot keys and the clipboard are plain state that tests set. Every
// request the application makes (moves, orderings, grabs, clipboard, beeps)
// is recorded, so tests check requests rather than pixels. Used by every
// controller test and by the application when it runs headless.
//
// Outward drags: other applications' windows take our drags when a test
// says so (acceptDrops). A drag is over the frontmost on-screen foreign
// window under the pointer (our own windows, the drag's preview among them,
// are looked through, as a real drag source does); a drop there is taken
// when that window takes drops and the offer holds files. Every outward drag
// is recorded as it goes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/WeakPtrFactory.hpp"
#include "Platform/FakeWindow.hpp"
#include "Platform/WindowSystem.hpp"

namespace platform {

class FakeWindowSystem final : public WindowSystem {
 public:
  struct Request {
    enum class Kind : std::uint8_t {
      createWindow, setFrame, orderFront, orderOut, orderAbove, setAlpha, setClickThrough,
      makeKey, registerHotKey, unregisterHotKey, setClipboard, beep,
    };
    Kind kind = Kind::beep;
    WindowId window = 0;
    base::Rect frame;      // createWindow, setFrame
    WindowId other = 0;    // orderAbove
    double alpha = 0;      // setAlpha
    ClickThrough clickThrough = ClickThrough::no;
    KeyChord chord;        // hot keys
    std::string text;      // setClipboard
    bool operator==(const Request&) const = default;
  };

  // One outward drag as it went.
  struct OutwardDragRecord {
    WindowId source = 0;
    DragOffer offer;
    std::vector<base::Point> moves;  // every move outside our windows
    int leaves = 0;                  // how often the pointer came back over ours
    // The window taking drops that the drag is over now; 0: none.
    WindowId over = 0;
    std::optional<base::Point> droppedAt;  // where the button came up, once it did
    WindowId takenBy = 0;                  // the window that took the drop; 0: none
    bool cancelled = false;                // given up before a drop
    bool operator==(const OutwardDragRecord&) const = default;
  };

  // One screen of 1440 x 900 with a 25-point bar at its top.
  static Screen defaultScreen();

  explicit FakeWindowSystem(std::vector<Screen> screens = {defaultScreen()});
  ~FakeWindowSystem() override;

  // WindowSystem
  std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
  std::vector<WindowInfo> windowList() override;
  base::Status orderAbove(Window& panel, WindowId other) override;
  std::optional<Application> frontApplication() override { return front_; }
  std::optional<long> currentDesktop() override { return currentDesktop_; }
  std::optional<WindowId> activeWindow() override { return active_; }
  FrameExtents expectedDecoration() override { return expectedDecoration_; }
  std::vector<Screen> screens() override { return screens_; }
  base::Rect desktopFrame() override;
  base::Point pointerLocation() override { return pointer_; }
  MouseButtons pressedButtons() override { return buttons_; }
  base::Result<base::Subscription> registerHotKey(const KeyChord& chord,
                                                 std::function<void()> action) override;
  void setClipboardText(const std::string& text) override;
  void readClipboardText(std::function<void(std::optional<std::string>)> done) override;
  void beep() override;
  std::unique_ptr<OutwardDrag> beginOutwardDrag(Window& source, DragOffer offer) override;

  // What the application asked for, oldest first.
  const std::vector<Request>& requests() const { return requests_; }
  std::vector<Request> requests(Request::Kind kind) const;
  void clearRequests() { requests_.clear(); }

  // Other applications' windows. A new window stands in front of all others;
  // an id of 0 gets a fresh one. Returns the id.
  WindowId addForeignWindow(WindowInfo info);
  void moveForeignWindow(WindowId id, const base::Rect& frame);
  // Brings the window to the front; our panels kept above it follow it.
  void raiseForeignWindow(WindowId id);
  void setForeignOnScreen(WindowId id, bool onScreen);
  void closeForeignWindow(WindowId id);
  // Whether another application's window takes our outward drags (none
  // does until told).
  void acceptDrops(WindowId id, bool accepts);
  // The frontmost on-screen foreign window under `point`; 0 when none.
  WindowId foreignWindowAt(base::Point point) const;
  // Every outward drag, oldest first.
  const std::vector<OutwardDragRecord>& outwardDrags() const { return outwardDrags_; }

  // The front application; a change is announced. When another application
  // comes to the front our key window stops being key.
  void setFrontApplication(std::optional<Application> application);
  // Replaces the screens and announces the change.
  void setScreens(std::vector<Screen> screens);
  void setDesktopFrame(std::optional<base::Rect> frame) { desktop_ = frame; }
  // The window manager makes another window active (none: no window, or a
  // window manager that does not say) and announces it; the front
  // application is set apart (setFrontApplication).
  void setActiveWindow(std::optional<WindowId> id) {
    if (id == active_) return;
    active_ = id;
    activeWindowChanged.emit();
  }
  // Shows another desktop (none: the window manager keeps none) and
  // announces it. Foreign windows say their own in WindowInfo::desktop.
  void setCurrentDesktop(std::optional<long> desktop) {
    if (desktop == currentDesktop_) return;
    currentDesktop_ = desktop;
    desktopChanged.emit();
  }
  // What the window manager says it will put around an ordinary window (none until told).
  void setExpectedDecoration(FrameExtents extents) { expectedDecoration_ = extents; }
  void setPointer(base::Point location, MouseButtons buttons = {});

  // Presses a chord anywhere on the desktop: runs the hot key registered for
  // it and says whether there was one.
  bool pressKey(const KeyChord& chord);
  // Another client holds the chord: our registration of it fails.
  void holdHotKeyElsewhere(const KeyChord& chord);
  std::vector<KeyChord> registeredHotKeys() const;

  // Another application puts text on the clipboard (none: empties it).
  void setClipboardFromElsewhere(std::optional<std::string> text) { clipboard_ = std::move(text); }
  std::optional<std::string> clipboard() const { return clipboard_; }
  int beepCount() const { return beeps_; }

  // Input and requests from the user to one of our windows.
  void send(Window& window, const InputEvent& event);
  void requestClose(Window& window);
  void requestMinimize(Window& window);

  // The popup on the screen that holds the keyboard (the frontmost one that
  // takes it); none when no popup does. Keys then go to it, not to the key window.
  std::optional<WindowId> keyboardTaker() const;

  // Our window by id while it exists.
  FakeWindow* window(WindowId id) const;
  // Ids front to back, ours and others', on screen or not.
  std::vector<WindowId> order() const { return stack_; }
  // The process id our own windows carry.
  int ourPid() const { return ourPid_; }

 private:
  friend class FakeWindow;

  void record(Request request) { requests_.push_back(std::move(request)); }
  void windowGone(FakeWindow& window);
  void windowOrderedFront(FakeWindow& window);
  void windowOrderedOut(FakeWindow& window);
  void windowMadeKey(FakeWindow& window);
  bool isKey(const FakeWindow& window) const { return key_ == window.id(); }
  void resignKey();
  void moveAbove(WindowId panel, WindowId other);
  void followKeptPanels(WindowId other);
  void toFront(WindowId id);
  class FakeOutwardDrag;
  // The foreign window under `point` that takes `offer`; 0: none.
  WindowId dropTargetAt(base::Point point, const DragOffer& offer) const;

  int ourPid_;
  WindowId nextId_ = 1;
  std::vector<WindowId> stack_;  // front to back
  std::map<WindowId, FakeWindow*> ours_;
  std::map<WindowId, WindowInfo> foreign_;
  std::optional<long> currentDesktop_;
  std::optional<WindowId> active_;
  std::vector<WindowId> takingDrops_;
  std::vector<OutwardDragRecord> outwardDrags_;
  std::vector<std::pair<WindowId, WindowId>> keptAbove_;  // (panel, other), in the order asked
  WindowId key_ = 0;
  std::optional<Application> front_;
  std::vector<Screen> screens_;
  std::optional<base::Rect> desktop_;
  FrameExtents expectedDecoration_;
  base::Point pointer_;
  MouseButtons buttons_;
  struct HotKey {
    KeyChord chord;
    std::shared_ptr<std::function<void()>> action;
  };
  std::vector<HotKey> hotKeys_;
  std::vector<KeyChord> heldElsewhere_;
  std::optional<std::string> clipboard_;
  int beeps_ = 0;
  std::vector<Request> requests_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<FakeWindowSystem> weak_{this};
};

}  // namespace platform
