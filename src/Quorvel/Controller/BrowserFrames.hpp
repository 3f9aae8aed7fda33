#pragma once

// One rule for the frame around a browser window. The sidebar keeps page
// areas: the whole window a page fills, the window manager's frame (title
// bar, borders) included. Browsers give and take the window's own area
// inside that frame. Every rectangle that goes to a browser (open, place,
// fit, resume) and every one it reports (a page moved, its window in front)
// is converted by the frame of the window it is about:
//
// - a window the window system lists at the reported place: its own frame
//   (_NET_FRAME_EXTENTS on X11), learned for its page;
// - a page's window not listed (yet): the frame last learned for that page,
//   else the one the window manager gives a new ordinary window, asked once;
// - a page going to a window of its own at a resume: that new window's frame;
// - the browser's own window in front (it draws its frame itself, and a
//   window manager gives it none): its listed frame, else none, so that it is
//   fitted to the page area itself.
//
// So a round trip (pause and resume, a browser or application restart)
// leaves every window where it was, to the pixel, whichever windows were on
// the screen before.
//
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Base/Geometry.hpp"
#include "Platform/WindowSystem.hpp"
#include "SidebarCore/BridgeCommand.hpp"

namespace app {

class BrowserFrames {
 public:
  struct Lookup {
    // The frame around the browser window whose own area stands at this
    // top-left rectangle, when the window system lists one there.
    std::function<std::optional<platform::FrameExtents>(const base::Rect& inside)> frameAt;
    // The frame the window manager gives a new ordinary window; zero when it
    // says none.
    std::function<platform::FrameExtents()> newWindow;
  };

  BrowserFrames() = default;
  explicit BrowserFrames(Lookup lookup) : lookup_(std::move(lookup)) {}

  // The whole window around the bounds a browser reported (top-left): for a
  // page's window (`key`), or for the browser's window in front (none).
  base::Rect around(const base::Rect& bounds, const std::optional<std::string>& key);
  // The command as the browser takes it: each rectangle the bounds of the
  // window's own area inside its frame.
  sidebar::BridgeCommand inside(const sidebar::BridgeCommand& command);
  // The page closed: its window's frame is no longer known.
  void forget(const std::string& key) { pages_.erase(key); }

  // A window's whole rectangle around its own area, and its own area inside
  // the whole (never below one point), by its frame.
  static base::Rect grown(const base::Rect& r, const platform::FrameExtents& frame);
  static base::Rect shrunk(const base::Rect& r, const platform::FrameExtents& frame);

 private:
  platform::FrameExtents newWindow() const { return lookup_.newWindow ? lookup_.newWindow() : platform::FrameExtents{}; }
  // The frame of a page's window when it is not listed.
  platform::FrameExtents pageFrame(const std::string& key) const;

  Lookup lookup_;
  // Each page's window: its frame as last learned, and where its own area
  // was last reported.
  struct Page {
    platform::FrameExtents frame;
    base::Rect reported;
  };
  std::map<std::string, Page> pages_;
  // The frame of the browser's window last reported in front.
  platform::FrameExtents front_;
};

}  // namespace app
