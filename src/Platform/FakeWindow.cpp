/*
 * Keeps one window's state in memory and passes each request on to the window system that created
 * it, which records it and keeps the stacking order and the key window. Once that system is gone
 * the back pointer is null: setters still change the local state, but nothing is recorded and the
 * window is never key. Drawing goes into the surface, and presenting copies it, so later drawing
 * leaves the presented frame alone.
 */
#include "Platform/FakeWindow.hpp"

#include <algorithm>
#include <cmath>

#include "Platform/FakeWindowSystem.hpp"

namespace platform {

using Kind = FakeWindowSystem::Request::Kind;

FakeWindow::FakeWindow(FakeWindowSystem& system, WindowId id, const WindowOptions& options)
    : system_(&system), id_(id), options_(options) {
  options_.alpha = std::clamp(options_.alpha, 0.0, 1.0);
}

FakeWindow::~FakeWindow() {
  if (system_) system_->windowGone(*this);
}

void FakeWindow::setFrame(const base::Rect& frame) {
  if (system_) system_->record({.kind = Kind::setFrame, .window = id_, .frame = frame});
  // Compared before the frame is overwritten; a move that keeps the size asks for no redraw.
  bool resized = frame.size != options_.frame.size;
  options_.frame = frame;
  if (resized) needsDisplay.emit();
}

void FakeWindow::orderFront() {
  if (system_) {
    system_->record({.kind = Kind::orderFront, .window = id_});
    system_->windowOrderedFront(*this);
  }
  visible_ = true;
  setObscured(false);  // as the real window system: raised, it is taken as seen until told otherwise
}

void FakeWindow::orderOut() {
  if (system_) {
    system_->record({.kind = Kind::orderOut, .window = id_});
    system_->windowOrderedOut(*this);
  }
  visible_ = false;
  setObscured(false);
}

void FakeWindow::setAlpha(double alpha) {
  // Clamping alone would let NaN through, since every comparison with it is false; it becomes 0
  // here.
  alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  if (system_) system_->record({.kind = Kind::setAlpha, .window = id_, .alpha = alpha});
  options_.alpha = alpha;
  sightMayHaveChanged();
}

void FakeWindow::setClickThrough(ClickThrough clickThrough) {
  if (system_) system_->record({.kind = Kind::setClickThrough, .window = id_, .clickThrough = clickThrough});
  options_.clickThrough = clickThrough;
}

bool FakeWindow::isKey() const { return system_ && system_->isKey(*this); }

void FakeWindow::makeKey() {
  if (!system_) return;
  system_->record({.kind = Kind::makeKey, .window = id_});
  system_->windowMadeKey(*this);
}

ImageBuffer& FakeWindow::surface() {
  // Rounds to whole pixels, so a width of 100.6 gives 101. The buffer is resized only when these
  // differ from its size.
  int width = static_cast<int>(std::lround(options_.frame.width()));
  int height = static_cast<int>(std::lround(options_.frame.height()));
  if (surface_.width() != width || surface_.height() != height) surface_.resize(width, height);
  return surface_;
}

void FakeWindow::present(std::optional<base::Rect> damage) {
  // Goes through surface() so that the copy has the current frame's size even if nothing was drawn
  // since a resize.
  presented_ = surface();
  lastDamage_ = damage;
  ++presentCount_;
}

}  // namespace platform
