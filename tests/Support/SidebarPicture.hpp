#pragma once

// What a sidebar panel of the running application should show, for the
// tests that look at the panel on a real display: where the sidebar's frame
// puts its parts, worked out from the frame's own measures, and the sidebar
// view itself over the same saved state, laid out and painted by a TestHost
// with the pango text engine at the panel's size. Pixels of a screenshot
// are compared with that picture region by region.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "Base/Geometry.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Bitmap.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"

namespace testsupport {

// Where the frame puts things in a panel `height` points high (a point is a
// pixel), top to bottom: the toolbar (7 above, 32 high), the address pill (8
// above, 35 high), the favorites grid (8 above; an empty grid is a 4-point
// strip with 2 above and below it), the Space header (8 above, 36 high), a
// 1-point rule, then the Space list with a 3-point inset at the top: pinned
// rows, the 13-point Today divider, Today rows, each row 40 high and 1
// point between children. At the bottom a 50-point bar: the Library button
// (8 + 32) and the New button (32 + 8) at its ends, the Space strip between
// them with 4 points on both sides, its items 34 high, each as wide as the
// strip's share, at most 34 and at least 14, centred.
struct SidebarGeometry {
  static constexpr double width = 257;
  double height = 0;
  double favoritesHeight = 8;

  base::Rect header() const { return {0, 7 + 32 + 8 + 35 + 8 + favoritesHeight + 8, width, 36}; }
  double listTop() const { return header().maxY() + 1 + 3; }
  base::Rect pinnedRow(int index) const { return {0, listTop() + index * 41.0, width, 40}; }
  base::Rect divider(int pinned) const { return {0, listTop() + pinned * 41.0, width, 13}; }
  base::Rect todayRow(int pinned, int index) const {
    return {0, divider(pinned).maxY() + 1 + index * 41.0, width, 40};
  }

  base::Rect bottomBar() const { return {0, height - 50, width, 50}; }
  base::Rect strip() const { return {8 + 32 + 4, bottomBar().y(), width - 2 * (8 + 32 + 4), 50}; }
  // The strip item of the index-th of `count` visible Spaces (no overflow).
  base::Rect stripItem(int index, int count) const {
    const base::Rect s = strip();
    const double slot = std::clamp(std::floor(s.width() / std::max(count, 1)), 14.0, 34.0);
    const double start = s.x() + (s.width() - slot * count) / 2;
    return {start + slot * index, s.midY() - 17, slot, 34};
  }
};

// How many pixels of `rect` differ between the two pictures by more than
// `tolerance` in some channel (0...1).
inline int differingPixels(const ui::Bitmap& a, const ui::Bitmap& b, const base::Rect& rect,
                           double tolerance = 0.04) {
  int count = 0;
  for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
    for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
      ui::Color p = a.pixel(x, y);
      ui::Color q = b.pixel(x, y);
      if (std::fabs(p.red - q.red) > tolerance || std::fabs(p.green - q.green) > tolerance ||
          std::fabs(p.blue - q.blue) > tolerance) {
        ++count;
      }
    }
  }
  return count;
}

// Whether the pixel stands out from the first pixel of its row in `rect`:
// over the sidebar's vertical gradient or a row's highlight, a pixel of
// whatever is drawn there (text, a symbol).
inline bool isInk(const ui::Bitmap& picture, const base::Rect& rect, int x, int y) {
  ui::Color ground = picture.pixel(static_cast<int>(rect.minX()), y);
  ui::Color p = picture.pixel(x, y);
  return std::fabs(p.red - ground.red) + std::fabs(p.green - ground.green) + std::fabs(p.blue - ground.blue) > 0.3;
}

// How many pixels of `rect` are ink.
inline int inkPixels(const ui::Bitmap& picture, const base::Rect& rect) {
  int count = 0;
  for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
    for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
      if (isInk(picture, rect, x, y)) ++count;
    }
  }
  return count;
}

// How many pixels of `rect` are ink in one picture and not in the other:
// the same text in the same place gives none, whatever lies behind it.
inline int differingInk(const ui::Bitmap& a, const ui::Bitmap& b, const base::Rect& rect) {
  int count = 0;
  for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
    for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
      if (isInk(a, rect, x, y) != isInk(b, rect, x, y)) ++count;
    }
  }
  return count;
}

// The sidebar view over its own state made from `saved`, at `size`.
class SidebarPicture {
 public:
  SidebarPicture(const sidebar::SavedState& saved, base::Size size)
      : state_(std::make_unique<sidebar::SidebarState>(saved)),
        host_(std::make_unique<ui::TestHost>(controller_.around(app::SidebarView{state_.get()}), size,
                                             ui::TestHost::Options{.text = &text_})) {}

  ui::TestHost& host() { return *host_; }
  sidebar::SidebarState& state() { return *state_; }

  // As a panel's window shows it: its pixels are premultiplied and the
  // window has no alpha channel, so what the view leaves clear is black.
  ui::Bitmap render() { return host_->render(ui::Color::black()); }

 private:
  ui::PangoTextEngine text_;
  std::unique_ptr<sidebar::SidebarState> state_;
  actionsupport::RecordingController controller_;
  std::unique_ptr<ui::TestHost> host_;
};

}  // namespace testsupport
