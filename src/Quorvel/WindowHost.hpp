#pragma once

// One window of the application with the view tree it shows: a platform
// window paired with a ui::Host. The host rebuilds on the next loop turn
// after anything its views read changes; the window host then paints the
// tree into the window's pixels and presents them, once per turn however
// many changes came. Resizing the window lays the tree out at the new size.
//
// Input: key events go to `onKey` first (a window's own shortcuts; returning
// true consumes the event), pointer events are shown to `onPointer`, and
// what is left goes on to the view tree.
//
// Every window of the application (sidebar panels, command bar, Library,
// settings, onboarding, overlays) is one of these. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Base/Geometry.hpp"
#include "Base/Signal.hpp"
#include "Platform/Window.hpp"
#include "Quorvel/WindowContext.hpp"
#include "UI/Host.hpp"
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

  // Paints the view tree into the window now and presents it.
  void repaint();
  // How often the window was painted.
  int repaints() const { return repaints_; }

  // The window's own key handling, before the view tree.
  std::function<bool(const platform::KeyEvent&)> onKey;
  // Sees every pointer event before the view tree.
  std::function<void(const platform::PointerEvent&)> onPointer;

  // Whether a text field of the view tree is being edited (it then takes the
  // keys it types and edits with).
  bool editingText() const;

 private:
  void handle(const platform::InputEvent& event);
  void scheduleRepaint();

  WindowContext& context_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<ui::Host> host_;
  std::string title_;
  int repaints_ = 0;
  bool repaintWanted_ = false;
  bool repaintPosted_ = false;
  std::vector<base::Subscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
