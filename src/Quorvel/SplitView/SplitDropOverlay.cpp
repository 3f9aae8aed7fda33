#include "Quorvel/SplitView/SplitDropOverlay.hpp"

namespace app {

SplitDropOverlay::~SplitDropOverlay() { end(); }

void SplitDropOverlay::begin(const base::Rect& page, int panes, const std::string& title,
                             std::shared_ptr<const ui::Bitmap> icon) {
  end();
  const std::uint64_t opening = ++opening_;
  view_ = std::make_unique<DropView>(page.size, panes, title, std::move(icon));
  const base::WeakPtr<SplitDropOverlay> weak = weak_.weak();
  view_->onSide = [weak](Side side) {
    if (SplitDropOverlay* self = weak.get(); self && self->onPreview) self->onPreview(side);
  };
  view_->onDrop = [weak, opening](const std::string& id, bool leading) {
    SplitDropOverlay* self = weak.get();
    if (!self) return;
    if (self->onDrop) self->onDrop(id, leading);
    // Closed on the next turn, once the drag has delivered the drop and
    // ended; unless another drag has opened the overlay again by then.
    self->context_.loop.post([weak, opening] {
      if (SplitDropOverlay* self = weak.get(); self && self->opening_ == opening) self->end();
    });
  };
  panel_ = std::make_unique<WindowHost>(context_,
                                        platform::WindowOptions{.kind = platform::WindowKind::panel,
                                                                .frame = page,
                                                                .title = "Split view",
                                                                .level = platform::WindowLevel::floating,
                                                                .shape = platform::Shape::painted},
                                        view_->view());
  panel_->window().orderFront();
  timer_ = context_.loop.every(pollInterval, [weak] {
    if (SplitDropOverlay* self = weak.get()) self->poll();
  });
}

void SplitDropOverlay::end() {
  timer_.cancel();
  if (panel_) panel_->window().orderOut();
  panel_.reset();
  view_.reset();
}

void SplitDropOverlay::poll() {
  if (!panel_ || context_.system.pressedButtons().contains(platform::MouseButton::left)) return;
  // The release may still be on its way to the drag (the query can have
  // read it in just now): it is delivered first, and a drop it makes is not
  // taken for a release elsewhere.
  const base::WeakPtr<SplitDropOverlay> weak = weak_.weak();
  context_.loop.post([weak, opening = opening_] {
    SplitDropOverlay* self = weak.get();
    if (!self || self->opening_ != opening || !self->view_) return;
    // Released outside a drop: the preview shown is undone.
    if (self->view_->side() && self->onPreview) self->onPreview(std::nullopt);
    self->end();
  });
}

}  // namespace app
