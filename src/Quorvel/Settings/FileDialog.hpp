#pragma once

// The window of a file dialog, open or save, around the dialog's model (a
// FolderBrowser): one request at a time, a new one answering the open one as
// cancelled; closing the window cancels, and so does the dialog going; an
// answer closes the window. The window is centred on the first screen's
// visible area and given the keyboard.
//
// Where the desktop has a file chooser of its own (the desktop portal), a
// dialog asks there first and shows its own window only when that chooser is
// missing or fails (`portalAnswer`). Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Result.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/PortalFileChooser.hpp"
#include "Platform/Window.hpp"
#include "Quorvel/Settings/FolderBrowser.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/Views.hpp"

namespace app {

class FileDialog {
 public:
  using Done = FolderBrowser::Done;
  // The answer of a chooser that may refuse what the user picked: a path,
  // nothing when the user cancelled, or why the place picked cannot be used
  // (the desktop's chooser offering something that is no local file).
  using Choice = base::Result<std::optional<std::filesystem::path>>;

  static constexpr double width = 520;
  static constexpr double height = 420;

  explicit FileDialog(WindowContext& context);
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  WindowHost* host() const { return host_.get(); }

 protected:
  // Answers the request open as cancelled, then shows `content` over `model`
  // in a new window titled `title`.
  void show(std::shared_ptr<FolderBrowser> model, ui::View content, std::string title, platform::Resizable resizable);
  FolderBrowser* browser() const { return model_.get(); }

  // What to do with the desktop chooser's answer: a choice is passed to
  // `done`; when the chooser failed, `fallback` asks with this dialog
  // instead, answering `done` the same way (or `done` gets nothing when the
  // dialog is gone meanwhile).
  platform::PortalFileChooser::Done portalAnswer(std::function<void(Done)> fallback,
                                                 std::function<void(Choice)> done);

  // The rows both dialogs show of the folder: its "Where:" line with the way
  // up, and its list, where a folder opens on a tap and a file is drawn by
  // `file` from its name.
  static std::vector<ui::View> folderRows(const std::shared_ptr<FolderBrowser>& model,
                                          const std::function<ui::View(const std::string& name)>& file);
  // "Cancel", then the dialog's own button, at the trailing end.
  static ui::View buttonRow(const std::shared_ptr<FolderBrowser>& model, ui::View confirm);

 private:
  WindowContext& context_;
  std::shared_ptr<FolderBrowser> model_;
  std::unique_ptr<WindowHost> host_;
  std::vector<base::Subscription> subscriptions_;
  // Last: the desktop chooser's answer reaches only a dialog that is alive.
  base::WeakPtrFactory<FileDialog> weak_{this};
};

}  // namespace app
