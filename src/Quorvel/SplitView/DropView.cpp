/*
 * Turns drag positions into a chosen half of the page and draws the slot and card there. The
 * delegate made in Body sends entered and updated drags to update(), a leaving drag to exited()
 * and the drop to perform(). side_ is the choice a drop will use, while the observed leading_ and
 * shown_ are what the drawing reads. A drop counts only after update() has set a side.
 */
#include "Quorvel/SplitView/DropView.hpp"

#include <algorithm>

#include "UI/Animation.hpp"
#include "UI/Drop.hpp"
#include "UI/ImageView.hpp"
#include "UI/ShapeView.hpp"

namespace app {

using ui::View;

DropView::DropView(base::Size size, int panes, std::string title, std::shared_ptr<const ui::Bitmap> icon)
    : size_(size), panes_(std::max(1, panes)), title_(std::move(title)), icon_(std::move(icon)) {}

void DropView::update(double x) {
  const bool leading = x < size_.width / 2;
  // An empty side_ equals neither true nor false, so the first update after a drag enters always
  // passes; later ones pass only when the half changes.
  if (side_ == leading) return;
  const bool appearing = !side_;
  side_ = leading;
  // Appearing, the slot stands at its side at once; crossing, it slides.
  if (appearing) {
    leading_.set(leading);
  } else {
    ui::withAnimation(ui::Animation::easeOut(slideDuration), [&] { leading_.set(leading); });
  }
  ui::withAnimation(ui::Animation::easeOut(fadeDuration), [&] { shown_.set(true); });
  if (onSide) onSide(leading);
}

void DropView::exited() {
  // With side_ empty, the next update counts as appearing and places the slot without a slide.
  // shown_ is set outside an animation here.
  side_.reset();
  shown_.set(false);
  if (onSide) onSide(std::nullopt);
}

bool DropView::perform(const std::string& text) {
  if (text.empty() || !side_) return false;
  const bool leading = *side_;
  // Cleared before the callback: a second drop is refused, and the overlay's check for a released
  // button finds no side, so it does not undo the preview after a drop.
  side_.reset();
  if (onDrop) onDrop(text, leading);
  return true;
}

base::Rect DropView::slotFrame() const {
  // One column of the split to come: the page shared among the panes it
  // shows now and the new one.
  const double column = size_.width / (panes_ + 1);
  // On a 1200 by 800 page showing 2 panes, a column is 400 wide; the trailing slot starts at 800 +
  // 4 = 804 and is 392 wide and 792 high.
  const double x = leading_() ? 0 : size_.width - column;
  return base::Rect{x + slotInset, slotInset, std::max(0.0, column - 2 * slotInset),
                    std::max(0.0, size_.height - 2 * slotInset)};
}

// The page-wide target with the slot over it; the card rides in the slot.
struct DropView::Body {
  DropView* view;

  View card() const {
    View icon = view->icon_ ? View(ui::Image(view->icon_).scaledToFit()) : View();
    return ui::ZStack(ui::Alignment::topLeading(),
                      {
                          ui::RoundedRectangle(cardRadius).fill(cardColor),
                          icon.frame(iconFrame.width(), iconFrame.height()).offset(iconFrame.x(), iconFrame.y()),
                          ui::Text(view->title_)
                              .font(ui::Font::system(titleSize, ui::Font::Weight::bold))
                              .foreground(ui::Color::white())
                              .lineLimit(3)
                              .frame(labelFrame.width(), labelFrame.height())
                              .offset(labelFrame.x(), labelFrame.y()),
                      })
        .frame(cardSize.width, cardSize.height, ui::Alignment::topLeading());
  }

  View body(ui::Ctx&) const {
    const base::Rect slot = view->slotFrame();
    // The card is placed in page coordinates, not inside the slot: for a slot centred at (1000,
    // 400) its top left is (927.5, 230).
    const double cardX = slot.midX() - cardSize.width / 2;
    const double cardY = slot.midY() - cardRise - cardSize.height / 2;
    View target = View(wash).onDrop(dropDelegate());
    View slotView = ui::RoundedRectangle(slotRadius)
                        .fill(slotColor)
                        .overlay(ui::RoundedRectangle(slotRadius).strokeBorder(slotLineColor, {.lineWidth = slotLine}))
                        .frame(slot.width(), slot.height())
                        .offset(slot.x(), slot.y())
                        .opacity(view->shown_() ? 1 : 0)
                        .allowsHitTesting(false);
    View cardView = card().offset(cardX, cardY).opacity(view->shown_() ? 1 : 0).allowsHitTesting(false);
    return ui::ZStack(ui::Alignment::topLeading(), {target, slotView, cardView})
        .frame(view->size_.width, view->size_.height, ui::Alignment::topLeading());
  }

  ui::DropDelegate dropDelegate() const {
    DropView* v = view;
    ui::DropDelegate delegate;
    delegate.entered = [v](const ui::DropInfo& info) { v->update(info.location.x); };
    delegate.updated = [v](const ui::DropInfo& info) { v->update(info.location.x); };
    delegate.exited = [v](const ui::DropInfo&) { v->exited(); };
    delegate.perform = [v](const ui::DropInfo& info) { return v->perform(info.text()); };
    return delegate;
  }
};

View DropView::view() { return View(Body{this}); }

}  // namespace app
