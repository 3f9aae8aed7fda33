#include "Quorvel/Controller/BrowserFrames.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace app {

namespace {

using sidebar::BridgeCommand;

// A report of the same place: browsers give whole pixels, the window list
// may hold a fraction from a scaled screen.
bool samePlace(const base::Rect& a, const base::Rect& b) {
  return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 && std::abs(a.width() - b.width()) <= 1 &&
         std::abs(a.height() - b.height()) <= 1;
}

}  // namespace

base::Rect BrowserFrames::grown(const base::Rect& r, const platform::FrameExtents& frame) {
  return base::Rect{r.x() - frame.left, r.y() - frame.top, r.width() + frame.left + frame.right,
                    r.height() + frame.top + frame.bottom};
}

base::Rect BrowserFrames::shrunk(const base::Rect& r, const platform::FrameExtents& frame) {
  return base::Rect{r.x() + frame.left, r.y() + frame.top, std::max(1.0, r.width() - frame.left - frame.right),
                    std::max(1.0, r.height() - frame.top - frame.bottom)};
}

platform::FrameExtents BrowserFrames::pageFrame(const std::string& key) const {
  auto known = pages_.find(key);
  return known != pages_.end() ? known->second.frame : newWindow();
}

base::Rect BrowserFrames::around(const base::Rect& bounds, const std::optional<std::string>& key) {
  std::optional<platform::FrameExtents> listed = lookup_.frameAt ? lookup_.frameAt(bounds) : std::nullopt;
  if (key) {
    const platform::FrameExtents frame = listed ? *listed : pageFrame(*key);
    pages_[*key] = Page{.frame = frame, .reported = bounds};
    return grown(bounds, frame);
  }
  // The window in front: listed, or one of the pages' windows where it was
  // last reported, else the browser's own window, which has no frame from
  // the window manager.
  platform::FrameExtents frame;
  if (listed) {
    frame = *listed;
  } else {
    for (const auto& [page, known] : pages_) {
      if (samePlace(known.reported, bounds)) frame = known.frame;
    }
  }
  front_ = frame;
  return grown(bounds, frame);
}

BridgeCommand BrowserFrames::inside(const BridgeCommand& command) {
  BridgeCommand adjusted = command;
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, BridgeCommand::Open>) {
          if (c.bounds) c.bounds = shrunk(*c.bounds, pageFrame(c.key));
        } else if constexpr (std::is_same_v<T, BridgeCommand::Place>) {
          c.bounds = shrunk(c.bounds, pageFrame(c.key));
        } else if constexpr (std::is_same_v<T, BridgeCommand::Fit>) {
          c.bounds = shrunk(c.bounds, front_);
        } else if constexpr (std::is_same_v<T, BridgeCommand::Resume>) {
          // The pages leave the browser's own window for windows of their
          // own, framed as any new window.
          pages_.clear();
          for (auto& [key, bounds] : c.bounds) bounds = shrunk(bounds, newWindow());
        } else if constexpr (std::is_same_v<T, BridgeCommand::Pause>) {
          // Gathered into the browser's own window: their windows go.
          pages_.clear();
        }
      },
      adjusted.command);
  return adjusted;
}

}  // namespace app
