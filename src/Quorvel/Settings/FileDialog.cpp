/*
 * Runs one file dialog window at a time around a shared folder browser, and turns the desktop
 * chooser's answers into the same kind of result. The window and the browser are tied both ways:
 * closing the window cancels the browser, and an answer from the browser closes the window.
 * Showing another dialog first cancels the one before it.
 */
#include "Quorvel/Settings/FileDialog.hpp"

#include <cmath>

#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

namespace fs = std::filesystem;
using ui::View;

FileDialog::FileDialog(WindowContext& context) : context_(context) {}

FileDialog::~FileDialog() {
  if (model_) model_->cancel();
}

void FileDialog::show(std::shared_ptr<FolderBrowser> model, View content, std::string title,
                      platform::Resizable resizable) {
  // The earlier browser is cancelled while its host still exists, because its onAnswered holds a
  // bare pointer to that host. Only then do the subscription and the window go.
  if (model_) model_->cancel();
  subscriptions_.clear();
  host_.reset();
  model_ = model;
  host_ = std::make_unique<WindowHost>(context_,
                                       platform::WindowOptions{.kind = platform::WindowKind::window,
                                                               .frame = {0, 0, width, height},
                                                               .title = std::move(title),
                                                               .resizable = resizable},
                                       std::move(content));
  // Closing the window is cancelling.
  subscriptions_.push_back(host_->window().closeRequested.connect([model] { model->cancel(); }));
  const std::vector<platform::Screen> screens = context_.system.screens();
  if (!screens.empty()) {
    const base::Rect area = screens.front().visibleFrame;
    // The area's own origin is added, since the visible part of a screen need not start at zero.
    host_->setFrame({area.x() + std::floor((area.width() - width) / 2),
                     area.y() + std::floor((area.height() - height) / 2), width, height});
  }
  host_->window().orderFront();
  host_->window().makeKey();
  // An answer closes the window.
  model->onAnswered = [host = host_.get()] { host->close(); };
}

platform::PortalFileChooser::Done FileDialog::portalAnswer(std::function<void(Done)> fallback,
                                                           std::function<void(Choice)> done) {
  // The desktop may answer after this dialog is gone, so the handler keeps a weak reference and
  // tests it before the fallback.
  return [self = weak_.weak(), fallback = std::move(fallback),
          done = std::move(done)](platform::PortalFileChooser::Answer answer) {
    using Outcome = platform::PortalFileChooser::Outcome;
    // Three outcomes are final and reach the caller at once: a path, no path for a cancel, or an
    // error with the chooser's problem. Only a failed chooser goes on to the fallback below.
    switch (answer.outcome) {
      case Outcome::chosen: done(std::optional<fs::path>(answer.path)); return;
      case Outcome::cancelled: done(std::optional<fs::path>()); return;
      case Outcome::refused: done(base::Error{answer.problem}); return;
      case Outcome::failed: break;
    }
    if (self) {
      fallback([done](std::optional<fs::path> chosen) { done(std::move(chosen)); });
    } else {
      // With the dialog gone there is nothing to run the fallback on, so the caller gets the same
      // answer as for a cancel.
      done(std::optional<fs::path>());
    }
  };
}

std::vector<View> FileDialog::folderRows(const std::shared_ptr<FolderBrowser>& model,
                                         const std::function<View(const std::string& name)>& file) {
  std::shared_ptr<FolderBrowser> m = model;
  std::vector<View> rows;
  for (const FolderBrowser::Entry& entry : m->entries()) {
    // The row's handler needs its own copy of the name, as it runs long after this loop's entry
    // reference has ended.
    const std::string name = entry.name;
    rows.push_back(entry.folder ? settings::FolderEntry(name, true, false, [m, name] { m->open(name); })
                                : file(name));
  }
  return {
      settings::FolderLine(m->folder().string(), [m] { m->up(); }),
      settings::FolderList(m->folder().string(), std::move(rows)),
  };
}

// Cancel takes the same path as closing the window; the confirming button comes ready-made from
// the caller.
View FileDialog::buttonRow(const std::shared_ptr<FolderBrowser>& model, View confirm) {
  std::shared_ptr<FolderBrowser> m = model;
  return ui::HStack(ui::VerticalAlignment::center, 8,
                    {
                        ui::Spacer(),
                        settings::PushButton("Cancel", [m] { m->cancel(); }),
                        std::move(confirm),
                    });
}

}  // namespace app
