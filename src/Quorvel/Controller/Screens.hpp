#pragma once

// The screens, read anew on every use, and the one conversion between the
// model's rectangles (origin at the bottom left, y up) and the top-left
// rectangles that browsers report and receive (y down). The same formula
// converts both ways: x stays, y' = top - maxY.
//
// `top` is the desktop's top edge: with the test screen list, the first
// test screen's top; otherwise the top of the window system's desktop (on
// X11 the root window, whose top-left corner is where browsers measure
// from). With no screen at all, rectangles pass unchanged.

#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Controller/Display.hpp"

namespace app {

class Screens {
 public:
  // `testList` is SIDEBAR_SCREENS in test mode; when present it replaces the
  // real screens entirely, also when it holds no valid entry.
  Screens(platform::WindowSystem& system, const std::optional<std::string>& testList);

  // The screens in order, the main one first.
  std::vector<Display> all() const;
  // Their visible frames, in the same order: what the window model fits to.
  std::vector<base::Rect> visibleFrames() const;
  // Model rectangle to top-left rectangle, and back.
  base::Rect convert(const base::Rect& rect) const;
  // The desktop's top edge in model coordinates; nothing without screens.
  std::optional<double> top() const;

  bool usesTestList() const { return testList_.has_value(); }

 private:
  platform::WindowSystem& system_;
  std::optional<std::vector<Display>> testList_;
};

}  // namespace app
