#pragma once

// One window of the application with the view tree it shows: a platform
// window paired with a ui::Host. The host rebuilds on the next loop turn
// after anything its views read changes (once a frame while the loop is
// behind); the window host then paints the tree into the window's pixels
// and presents them, once per rebuild however many changes came. Resizing the window lays the tree out at the new size.
//
// Input: key events go to `onKey` first (a window's own shortcuts; returning
// true consumes the event), pointer events are shown to `onPointer`, and
// everything goes on to the view tree. Pointer movement reaches the views
// whether or not the window is key, so hover works in an inactive window.
//
// Popups: every menu, popover, alert and tooltip the views present opens a
// popup window of its own (itself a WindowHost, so a popover's views work
// like any window's), sized to its content and placed outside the edge of
// its anchor, kept on the screen. A press in another of our windows, or
// this window ceasing to be key, dismisses the popups that are not modal;
// not when the keyboard went to one of those popups, nor when it went to no
// window of ours while the pointer is over one of them. Menus and alerts
// hold the keyboard while they are open, whichever window has the focus.
// Keys that reach a popup which was not given the keyboard (it holds it, or
// the keyboard follows the pointer resting over it) are handled as this
// window's own, so an open menu takes them.
//
// Drags: a drag that begins in this window is carried to whichever of our
// windows the pointer is over (the topmost at that point), with its preview
// in a small window under the pointer until it ends. A drag that carries
// files is also offered to other programs: while the pointer is over none
// of our windows the window system carries it, and a drop there hands the
// files to the window under the pointer if it takes them.
//
// Every window of the application (sidebar panels, command bar, Library,
// settings, onboarding, overlays) is one of these. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/Window.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "UI/DragSession.hpp"
#include "UI/Host.hpp"
#include "UI/Popup.hpp"
#include "UI/View.hpp"

namespace app {

class WindowHost {
 public:
  // Makes the window (not on screen yet) and its view tree; the first paint
  // follows on the next loop turn.
  WindowHost(WindowContext& context, const platform::WindowOptions& options, ui::View root);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  platform::Window& window() const { return *window_; }
  ui::Host& host() { return *host_; }
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);

  // Moves and resizes the window; a new size is laid out and painted on the
  // next turn.
  void setFrame(const base::Rect& frame);
  base::Rect frame() const { return window_->frame(); }

  // Takes the window off the screen for good: announces the close through
  // the context, then orders it out. A closed window stays usable for
  // reading and can be ordered in again.
  void close();

  // Puts the window on screen in front. A paint still to come is done first,
  // so the first image the window shows is its content, not a blank one a
  // turn of the loop before it.
  void orderFront();

  // Paints the view tree into the window now and presents it.
  void repaint();
  // How often the window was painted.
  int repaints() const { return repaints_; }
  // Runs after each paint, once the image is presented.
  base::Signal<> presented;

  // The window's own key handling, before the view tree.
  std::function<bool(const platform::KeyEvent&)> onKey;
  // Sees every pointer event before the view tree.
  std::function<void(const platform::PointerEvent&)> onPointer;

  // Whether a text field of the view tree is being edited (it then takes the
  // keys it types and edits with).
  bool editingText() const;

  // The popup windows open for this window's views, in the order the views
  // list them; null for an id that is not open.
  std::vector<WindowHost*> popupWindows() const;
  WindowHost* popupWindow(std::uint64_t id) const;
  // The window that shows a drag's preview while a drag from here goes on.
  WindowHost* dragPreview() const { return preview_.get(); }
  // Where a drag's preview of `size` stands (screen coordinates, y up) with
  // the pointer at `pointer` holding it at `grab` (its top left, y down):
  // under the pointer, held where it was grabbed; but when that would cover
  // `keepClear`, the target the drag is over that asks to stay in sight,
  // just above it, so that what the pointer aims at stays visible.
  static base::Rect previewFrame(base::Point pointer, base::Point grab, base::Size size,
                                 const std::optional<base::Rect>& keepClear);
  // The space left between the preview and a target it stands clear of.
  static constexpr double previewClearance = 4;

  // A point or rectangle of the window's content (top left, y down) on the
  // screen (model coordinates), and back.
  base::Point toScreen(base::Point local) const;
  base::Rect toScreen(const base::Rect& local) const;
  base::Point fromScreen(base::Point screen) const;

 private:
  struct PopupWindow {
    std::uint64_t id = 0;
    const ui::ViewNode* content = nullptr;
    bool modal = false;
    std::function<void()> dismiss;
    std::unique_ptr<WindowHost> window;
  };

  void handle(const platform::InputEvent& event);
  void scheduleRepaint();
  void syncPopups();
  void retire(std::unique_ptr<WindowHost> window);
  void dismissPopups();
  // Whether the keyboard this window just lost went where its popups stay
  // open: to one of them, or back to the pointer while it is over one.
  bool keyboardStayedWithPopups() const;
  // Whether one of its popups, or one of theirs, is key.
  bool popupIsKey() const;
  // Whether this window (on screen) or one of its popups lies under `pointer`.
  bool underPointer(base::Point pointer) const;
  bool owns(const WindowHost* other) const;
  base::Rect placePopup(const ui::Popup& popup, base::Size size) const;
  void startDrag(const std::shared_ptr<ui::DragSession>& session);
  std::pair<ui::Host*, base::Point> route(base::Point inSource);
  // Puts the drag's preview at the pointer, clear of the target it is over
  // when that asks to stay in sight.
  void placePreview(const ui::DragSession& session);

  WindowContext& context_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<ui::Host> host_;
  std::string title_;
  int repaints_ = 0;
  // Makes the window key when a text field has just taken the focus.
  void takeKeyboardForNewField();

  bool repaintWanted_ = false;
  // The pixels the last paint went into: another buffer is painted whole.
  struct PaintedBuffer {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
  };
  PaintedBuffer painted_;
  std::string keyboardField_;  // the focused field when the window last took the keyboard for one
  bool repaintPosted_ = false;
  base::Timer repaintTimer_;  // the repaint asked for
  // Whether a drag may be dropped here (not on a drag's own preview).
  bool dropTarget_ = true;
  // For a popup: the window whose views opened it (which owns it).
  WindowHost* opener_ = nullptr;
  std::vector<PopupWindow> popups_;
  std::unique_ptr<WindowHost> preview_;
  std::vector<std::unique_ptr<WindowHost>> retired_;
  std::shared_ptr<const ui::Bitmap> previewImage_;
  base::Point previewGrab_;
  base::Point dragPointer_;  // where the drag from here last was, on the screen
  base::Subscription dragEnded_;
  base::Subscription dragFollowed_;
  // The offer to other programs while a drag with files goes on.
  std::unique_ptr<platform::OutwardDrag> outward_;
  std::vector<base::Subscription> subscriptions_;
  base::WeakPtrFactory<WindowHost> weak_{this};  // last: its handles expire first
};

}  // namespace app
