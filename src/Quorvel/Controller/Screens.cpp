/*
 * Answers where the screens are and flips rectangles between the two coordinate systems. Every
 * query goes back to the test list or the window system, so a changed screen layout needs no
 * notification here.
 */
#include "Quorvel/Controller/Screens.hpp"

namespace app {

Screens::Screens(platform::WindowSystem& system, const std::optional<std::string>& testList)
    : system_(system) {
  if (testList) testList_ = Display::parseList(*testList);
}

std::vector<Display> Screens::all() const {
  if (testList_) return *testList_;
  std::vector<Display> displays;
  for (const platform::Screen& screen : system_.screens()) {
    displays.push_back(Display{.id = screen.id, .frame = screen.frame, .visibleFrame = screen.visibleFrame});
  }
  return displays;
}

std::vector<base::Rect> Screens::visibleFrames() const {
  std::vector<base::Rect> frames;
  for (const Display& display : all()) frames.push_back(display.visibleFrame);
  return frames;
}

std::optional<double> Screens::top() const {
  if (testList_) {
    if (testList_->empty()) return std::nullopt;
    return testList_->front().frame.maxY();
  }
  if (system_.screens().empty()) return std::nullopt;
  return system_.desktopFrame().maxY();
}

base::Rect Screens::convert(const base::Rect& rect) const {
  std::optional<double> reference = top();
  // With a top of 1080, y 25 and height 875 reach up to 900 and become y 180; converting again
  // gives 1055 and so 25.
  if (!reference) return rect;
  return base::Rect{rect.x(), *reference - rect.maxY(), rect.width(), rect.height()};
}

}  // namespace app
