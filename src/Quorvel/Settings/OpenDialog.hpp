#pragma once

// Which file to open: a small window with a line saying what to choose, the
// folder shown (its sub-folders to open, its files to pick, a button to go
// up) and "Cancel" and "Open". "Open" answers the file picked, or the folder
// shown when no file is picked (a folder may hold what is asked for). The
// answer is given once: the chosen path, or nothing when the user cancelled
// or closed the window. The counterpart of the save dialog.
//
// One request at a time: a new one answers the open one as cancelled.
// Main thread only.
//
// Where the desktop has a file chooser of its own (the desktop portal), the
// question is asked there instead, and this dialog is shown only when that
// chooser is missing or fails.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/Result.hpp"
#include "Base/Signal.hpp"
#include "Platform/PortalFileChooser.hpp"
#include "Quorvel/Settings/SaveDialog.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/Views.hpp"

namespace app {

class OpenDialog {
 public:
  using Done = std::function<void(std::optional<std::filesystem::path>)>;

  static constexpr double width = 520;
  static constexpr double height = 420;

  // The dialog's state and what its controls do, apart from the window.
  class Model {
   public:
    Model(std::filesystem::path folder, std::string prompt, Done done);

    const std::filesystem::path& folder() const { return folder_(); }
    const std::string& prompt() const { return prompt_; }
    const std::vector<SaveDialog::Entry>& entries() const { return entries_(); }
    // The file picked in the folder shown; none until one is.
    const std::optional<std::string>& picked() const { return picked_(); }
    bool answered() const { return answered_; }
    // Runs once the answer is given, before it is passed on.
    std::function<void()> onAnswered;

    void open(const std::string& folderName);
    void up();
    void pick(const std::string& fileName);
    // Answers the file picked, else the folder shown.
    void choose();
    void cancel();

   private:
    void go(std::filesystem::path folder);
    void answer(std::optional<std::filesystem::path> path);

    std::string prompt_;
    base::Observed<std::filesystem::path> folder_;
    base::Observed<std::vector<SaveDialog::Entry>> entries_;
    base::Observed<std::optional<std::string>> picked_;
    Done done_;
    bool answered_ = false;
  };

  struct Content {
    std::shared_ptr<Model> model;
    ui::View body(ui::Ctx& ctx) const;
  };

  explicit OpenDialog(WindowContext& context);
  ~OpenDialog();
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;

  // Shows the dialog titled `title` in `folder`, `prompt` above the list.
  void run(std::filesystem::path folder, std::string title, std::string prompt, Done done);

  // Asks through the desktop's file chooser titled `title`; when it is
  // missing or fails, asks with this dialog in `folder` instead. `done` runs
  // once: a path, nothing when the user cancelled, or why what the desktop's
  // chooser gave cannot be opened (no local file).
  using Choice = base::Result<std::optional<std::filesystem::path>>;
  void runPreferringPortal(platform::PortalFileChooser& portal, std::filesystem::path folder, std::string title,
                           std::string prompt, std::function<void(Choice)> done);
  WindowHost* host() const { return host_.get(); }
  Model* model() const { return model_.get(); }

 private:
  WindowContext& context_;
  std::shared_ptr<Model> model_;
  std::unique_ptr<WindowHost> host_;
  std::vector<base::Subscription> subscriptions_;
  // The desktop chooser's answer reaches only a dialog that is alive.
  std::shared_ptr<OpenDialog*> self_ = std::make_shared<OpenDialog*>(this);
};

}  // namespace app
