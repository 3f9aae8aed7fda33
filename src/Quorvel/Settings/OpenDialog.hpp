#pragma once

// Which file to open: a small window with a line saying what to choose, the
// folder shown (its sub-folders to open, its files to pick, a button to go
// up) and "Cancel" and "Open". "Open" answers the file picked, or the folder
// shown when no file is picked (a folder may hold what is asked for). The
// answer is given once: the chosen path, or nothing when the user cancelled
// or closed the window. The window and the desktop's own chooser are the
// FileDialog's; the counterpart of the save dialog.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Base/Observed.hpp"
#include "Platform/PortalFileChooser.hpp"
#include "Quorvel/Settings/FileDialog.hpp"
#include "Quorvel/Settings/FolderBrowser.hpp"
#include "UI/Views.hpp"

namespace app {

class OpenDialog : public FileDialog {
 public:
  // The dialog's state and what its controls do, apart from the window.
  class Model : public FolderBrowser {
   public:
    Model(std::filesystem::path folder, std::string prompt, Done done);

    const std::string& prompt() const { return prompt_; }
    // The file picked in the folder shown; none until one is.
    const std::optional<std::string>& picked() const { return picked_(); }

    void pick(const std::string& fileName) { picked_.set(fileName); }
    // Answers the file picked, else the folder shown.
    void choose();

   private:
    void left() override { picked_.set(std::nullopt); }

    std::string prompt_;
    base::Observed<std::optional<std::string>> picked_;
  };

  struct Content {
    std::shared_ptr<Model> model;
    ui::View body(ui::Ctx& ctx) const;
  };

  using FileDialog::FileDialog;

  // Shows the dialog titled `title` in `folder`, `prompt` above the list.
  void run(std::filesystem::path folder, std::string title, std::string prompt, Done done);

  // Asks through the desktop's file chooser titled `title`; when it is
  // missing or fails, asks with this dialog in `folder` instead. `done` runs
  // once.
  void runPreferringPortal(platform::PortalFileChooser& portal, std::filesystem::path folder, std::string title,
                           std::string prompt, std::function<void(Choice)> done);
  Model* model() const { return static_cast<Model*>(browser()); }
};

}  // namespace app
