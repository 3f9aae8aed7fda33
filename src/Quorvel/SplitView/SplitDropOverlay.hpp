#pragma once

// The overlay that offers a split view while a tab is dragged out of the
// sidebar: a window laid exactly over the browser page, whose DropView
// shows where the new pane would go. The application owns one for the whole
// run; each qualifying drag sets the two callbacks and calls begin().
//
//   overlay.onPreview = [](DropView::Side side) { ... };   // each new side; none: undo the preview
//   overlay.onDrop = [](const std::string& id, bool leading) { ... };
//   overlay.begin(page, panes, title, icon);
//
// It closes after a drop, when the mouse button is found released (polled
// every 0.1 s; a preview still shown is undone first), and when begin()
// opens it again. The drop is reported while the drag is still delivering
// it: the window goes on the next loop turn, after the drag has ended, since
// the window being dropped on cannot go away under its own drop.
//
// The window shows only what the view paints (the slot and its card): the
// rest of it lets the page show through. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Base/Geometry.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Quorvel/SplitView/DropView.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/Bitmap.hpp"

namespace app {

class SplitDropOverlay {
 public:
  using Side = DropView::Side;
  // How often the mouse button is checked while open, seconds.
  static constexpr double pollInterval = 0.1;

  // The context must outlive the overlay.
  explicit SplitDropOverlay(WindowContext& context) : context_(context) {}
  ~SplitDropOverlay();
  SplitDropOverlay(const SplitDropOverlay&) = delete;
  SplitDropOverlay& operator=(const SplitDropOverlay&) = delete;

  // Set by the caller before begin(); they stay set until replaced.
  std::function<void(Side)> onPreview;
  std::function<void(const std::string& id, bool leading)> onDrop;

  // Opens the overlay over `page` (model coordinates), closing one still
  // open first. `panes`: how many panes the page shows now (1 to 3); the
  // dragged tab's title and icon (null: none) ride in the slot's card.
  void begin(const base::Rect& page, int panes, const std::string& title, std::shared_ptr<const ui::Bitmap> icon);
  // Closes the overlay; harmless when closed.
  void end();

  bool isOpen() const { return panel_ != nullptr; }
  // The open overlay's window and view; null when closed.
  WindowHost* panel() const { return panel_.get(); }
  DropView* view() const { return view_.get(); }

 private:
  void poll();

  WindowContext& context_;
  std::unique_ptr<DropView> view_;
  std::unique_ptr<WindowHost> panel_;  // after the view it draws: goes first
  base::Timer timer_;
  // Counts the openings, so that a close meant for one never ends the next.
  std::uint64_t opening_ = 0;
  base::WeakPtrFactory<SplitDropOverlay> weak_{this};  // last: its handles expire first
};

}  // namespace app
