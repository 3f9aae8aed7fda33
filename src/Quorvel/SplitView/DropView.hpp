#pragma once

// The split-drop overlay's only view, laid over the browser page while a
// tab is dragged out of the sidebar. It is the drop target: while a drag is
// over it, a slot at the left or the right edge of the page, as wide as one
// pane of the split to come, shows where the dragged tab would go, with a
// card carrying the tab's icon and title. It reports each new side and the
// drop; what they lead to is its owner's (SplitDropOverlay).
//
// Sides: true is leading (the left half of the page), false trailing (the
// right half), none: no side. The middle line belongs to the trailing half.
//
// The slot appears in place when a drag enters, slides across in 0.2 s when
// the drag crosses the middle, and fades in over 0.15 s; it hides when the
// drag leaves. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Base/Geometry.hpp"
#include "Base/Observed.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Color.hpp"
#include "UI/Views.hpp"

namespace app {

class DropView {
 public:
  using Side = std::optional<bool>;

  // How far the slot stands in from the page's column on every side, its
  // corner radius and outline.
  static constexpr double slotInset = 4;
  static constexpr double slotRadius = 10;
  static constexpr double slotLine = 2;
  static constexpr ui::Color slotColor = ui::Color::rgb(0.12, 0.13, 0.24);
  static constexpr ui::Color slotLineColor = ui::Color::rgb(1, 1, 1, 0.55);
  // The card: its size, corners and colour, and how far its centre stands
  // above the slot's middle.
  static inline const base::Size cardSize{145, 220};
  static constexpr double cardRadius = 16;
  static constexpr double cardRise = 60;
  static constexpr ui::Color cardColor = ui::Color::rgb(0.02, 0.01, 0.05);
  // Inside the card, from its top left: the icon and the title's box.
  static inline const base::Rect iconFrame{62, 72, 20, 20};
  static inline const base::Rect labelFrame{12, 104, 121, 56};
  static constexpr double titleSize = 13;
  // What covers the whole page: nearly clear, so the page shows through.
  static constexpr ui::Color wash = ui::Color::rgb(0, 0, 0, 0.01);
  // The slot slides across, and fades in, over these many seconds.
  static constexpr double slideDuration = 0.2;
  static constexpr double fadeDuration = 0.15;

  // A view of `size` (the page's) over a page that shows `panes` panes now
  // (1 for a single tab, up to 3 for a split), for a tab with this title and
  // icon (null: none).
  DropView(base::Size size, int panes, std::string title, std::shared_ptr<const ui::Bitmap> icon);
  DropView(const DropView&) = delete;
  DropView& operator=(const DropView&) = delete;

  // Each new side, and none when the drag leaves.
  std::function<void(Side)> onSide;
  // The dropped text and the side it was dropped on.
  std::function<void(const std::string& id, bool leading)> onDrop;

  Side side() const { return side_; }
  int panes() const { return panes_; }
  base::Size size() const { return size_; }

  // A drag entered the view or moved over it, at `x` from its left edge.
  void update(double x);
  // The drag left the view (or ended elsewhere).
  void exited();
  // The drag was dropped carrying `text`; whether the drop was taken. A
  // drop without text, or while no side is shown, is refused.
  bool perform(const std::string& text);

  // Where the slot stands now (top left, y down), and whether it shows.
  base::Rect slotFrame() const;
  bool slotShown() const { return shown_(); }

  // The view itself, drawn from this object; it must outlive the view.
  ui::View view();

 private:
  struct Body;

  base::Size size_;
  int panes_;
  std::string title_;
  std::shared_ptr<const ui::Bitmap> icon_;
  Side side_;
  // The side the slot stands at, kept while it is hidden.
  base::Observed<bool> leading_{true};
  base::Observed<bool> shown_{false};
};

}  // namespace app
