#include "Quorvel/Library/LibraryWindow.hpp"

#include "Platform/DesktopServices.hpp"

#include "Quorvel/Library/LibraryEnvironment.hpp"
#include "Quorvel/Library/LibraryScreen.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"

namespace app {

struct LibraryWindow::Root {
  LibraryWindow* owner;

  ui::View body(ui::Ctx&) const {
    (void)owner->shows_.get();
    std::shared_ptr<sidebar::SidebarState> state = owner->state_.lock();
    if (!state) return ui::View(ui::Color::black());
    LibraryWindow* self = owner;
    return LibraryScreen{
        .state = state.get(),
        .section = &self->section_,
    };
  }
};

LibraryWindow::LibraryWindow(WindowContext& context, Headless headless)
    : context_(context),
      headless_(headless),
      section_(context.defaults),
      previews_(context.loop, Thumbnailer::Decoding::background, guardedDecode) {}

Thumbnailer::Image LibraryWindow::guardedDecode(const std::string& path, int pixels) {
  // The platform opens regular files only, without blocking, and reads the
  // declared size from the header first: an image that would need more
  // memory than allowed is never handed to the decoder.
  static_assert(platform::maxImagePixels <= maxDecodedPixels);
  return Thumbnailer::decode(path, pixels);
}

void LibraryWindow::show(const std::shared_ptr<sidebar::SidebarState>& state, const base::Rect& frame) {
  state_ = state;
  shows_.set(shows_.get() + 1);
  if (!panel_) {
    ui::View root = ui::View(Root{this}).environment<PreviewerKey>(&previews_);
    panel_ = std::make_unique<KeyablePanel>(context_, frame, std::move(root), headless_);
    panel_->onEscape = [this] { closeNow(); };
    panel_->onUndo = [this] {
      if (auto s = state_.lock()) s->undo();
    };
  }
  panel_->host().setFrame(frame);
  panel_->window().orderFront();
  panel_->window().makeKey();
}

void LibraryWindow::hide() {
  if (panel_) panel_->window().orderOut();
}

bool LibraryWindow::isVisible() const { return panel_ && panel_->window().isVisible(); }

void LibraryWindow::closeNow() {
  // The controller decides: it closes the Library for the state it shows.
  if (std::shared_ptr<sidebar::SidebarState> state = state_.lock()) {
    context_.actions.library.showLibrary(*state, LibraryRequest::close);
  } else {
    hide();
  }
}

}  // namespace app
