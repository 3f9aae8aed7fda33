#pragma once

// The panel of one sidebar window: an undecorated window as wide as a sidebar that
// stands left of a browser page, showing the window's sidebar view.
//
// It departs from an ordinary window in a few ways:
// - Its frame is kept exactly as given, also partly off screen.
// - Minimising never minimises it: the request, and the minimise command
//   ⌘M (Ctrl+M), run `onMinimize`.
// - Undo keys (⌘Z and ⌃Z, that is Ctrl+Z and Super+Z, with no other
//   modifier) run `onUndo`, unless a text field is being edited, which then
//   gets them; ⌘, (Ctrl+comma) runs `onSettings`. Both are consumed also
//   when their hook is unset.
// - A first left click into a panel that is not the key window makes it key
//   and still reaches what was clicked.
// - Pointer movement reaches its views while it is not the key window and
//   while another application is in front, so hover keeps working.
// In headless test mode the panel is fully transparent and lets clicks
// through, so it can come and go without being seen.

#include <functional>
#include <memory>

#include "Base/Geometry.hpp"
#include "Quorvel/Windows/WindowHost.hpp"

namespace app {

enum class Headless : bool { no, yes };

class SidebarPanel {
 public:
  // The panel's first frame: at the origin, the sidebar's width
  // (SidebarWindows::sidebarWidth), 949 high.
  static constexpr double initialHeight = 949;

  SidebarPanel(WindowContext& context, ui::View root, Headless headless);
  SidebarPanel(const SidebarPanel&) = delete;
  SidebarPanel& operator=(const SidebarPanel&) = delete;

  std::function<void()> onMinimize;
  std::function<void()> onUndo;
  std::function<void()> onSettings;

  WindowHost& host() { return *host_; }
  platform::Window& window() const { return host_->window(); }

  base::Rect frame() const { return host_->frame(); }
  void setFrame(const base::Rect& frame) { host_->setFrame(frame); }
  bool isVisible() const { return window().isVisible(); }
  void orderFront() { host_->orderFront(); }
  void orderOut() { window().orderOut(); }
  bool isKey() const { return window().isKey(); }
  void makeKey() { window().makeKey(); }
  // Takes the panel off the screen (it stays usable; see WindowHost::close).
  void close() { host_->close(); }

 private:
  bool handleKey(const platform::KeyEvent& event);
  void handlePointer(const platform::PointerEvent& event);

  std::unique_ptr<WindowHost> host_;
  base::Subscription minimize_;
};

}  // namespace app
