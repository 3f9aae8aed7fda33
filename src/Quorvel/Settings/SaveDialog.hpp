#pragma once

// Where to save a file: a small window with the name to save under, the
// folder it goes into (its sub-folders to open, its files shown for
// reference, a button to go up) and "Cancel" and "Save". Saving over a file
// that exists asks first; a name holding "/" or naming "." or ".." is
// refused with a line saying so. The answer is given once: the chosen path,
// or nothing when the user cancelled or closed the window. The window and
// the desktop's own chooser are the FileDialog's.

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

class SaveDialog : public FileDialog {
 public:
  // The dialog's state and what its controls do, apart from the window.
  class Model : public FolderBrowser {
   public:
    Model(std::filesystem::path folder, std::string name, Done done);

    const std::string& name() const { return name_(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    // Why the last "Save" did not answer; empty when it did or none came.
    const std::string& problem() const { return problem_(); }
    // The existing file "Save" would replace, waiting for the user's word.
    const std::optional<std::string>& replacing() const { return replacing_(); }

    // Takes a file's name as the name to save under.
    void pick(const std::string& fileName) { name_.set(fileName); }
    void save();
    void confirmReplace();
    void declineReplace() { replacing_.set(std::nullopt); }

   private:
    void left() override { problem_.set(""); }

    base::Observed<std::string> name_;
    base::Observed<std::string> problem_;
    base::Observed<std::optional<std::string>> replacing_;
  };

  struct Content {
    std::shared_ptr<Model> model;
    ui::View body(ui::Ctx& ctx) const;
  };

  using FileDialog::FileDialog;

  void run(std::filesystem::path folder, std::string name, Done done);

  // Asks through the desktop's file chooser, proposing `name`; when it is
  // missing or fails, asks with this dialog in `folder` instead. `done`
  // runs once.
  void runPreferringPortal(platform::PortalFileChooser& portal, std::filesystem::path folder, std::string name,
                           std::function<void(Choice)> done);
  Model* model() const { return static_cast<Model*>(browser()); }
};

}  // namespace app
