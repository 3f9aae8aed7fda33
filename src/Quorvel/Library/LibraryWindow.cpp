#include "Quorvel/Library/LibraryWindow.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "Base/Log.hpp"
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
        .close = [self] { self->closeNow(); },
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
  // The declared size is read from the file's header alone; an image that
  // would need more memory than allowed is never handed to the decoder.
  int width = 0;
  int height = 0;
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return nullptr;
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > maxDecodedPixels) return nullptr;
  return Thumbnailer::decode(path, pixels);
}

void LibraryWindow::show(const std::shared_ptr<sidebar::SidebarState>& state, const base::Rect& frame,
                         std::function<void()> close) {
  state_ = state;
  close_ = std::move(close);
  shows_.set(shows_.get() + 1);
  if (!panel_) {
    ui::View root = ui::View(Root{this})
                        .environment<PreviewerKey>(&previews_)
                        .environment<FileActionsKey>(FileActions{
                            .open =
                                [this](const std::string& path) {
                                  if (base::Status opened = desktop_.openFile(path); !opened.ok()) {
                                    base::logLine(std::string("Library: cannot open a file: ") + opened.error().message);
                                  }
                                },
                            .reveal =
                                [this](const std::string& path) {
                                  if (base::Status shown = desktop_.reveal(path); !shown.ok()) {
                                    base::logLine(std::string("Library: cannot show a file: ") + shown.error().message);
                                  }
                                },
                        });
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
  // A copy: closing may show the Library for another window, which replaces it.
  std::function<void()> close = close_;
  if (close) {
    close();
  } else {
    hide();
  }
}

}  // namespace app
