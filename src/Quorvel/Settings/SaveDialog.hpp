#pragma once

// Where to save a file: a small window with the name to save under, the
// folder it goes into (its sub-folders to open, its files shown for
// reference, a button to go up) and "Cancel" and "Save". Saving over a file
// that exists asks first; a name holding "/" or naming "." or ".." is
// refused with a line saying so. The answer is given once: the chosen path,
// or nothing when the user cancelled or closed the window.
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
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/Views.hpp"

namespace app {

class SaveDialog {
 public:
  using Done = std::function<void(std::optional<std::filesystem::path>)>;

  static constexpr double width = 520;
  static constexpr double height = 420;

  struct Entry {
    std::string name;
    bool folder = false;
    bool operator==(const Entry&) const = default;
  };
  // The entries of a folder, hidden ones left out: sub-folders first, then
  // files, each by name; empty when it cannot be listed.
  static std::vector<Entry> list(const std::filesystem::path& folder);
  // The folder a dialog opens in: the user's Documents folder when there is
  // one, else the home folder.
  static std::filesystem::path startFolder();

  // The dialog's state and what its controls do, apart from the window.
  class Model {
   public:
    Model(std::filesystem::path folder, std::string name, Done done);

    const std::filesystem::path& folder() const { return folder_(); }
    const std::string& name() const { return name_(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    const std::vector<Entry>& entries() const { return entries_(); }
    // Why the last "Save" did not answer; empty when it did or none came.
    const std::string& problem() const { return problem_(); }
    // The existing file "Save" would replace, waiting for the user's word.
    const std::optional<std::string>& replacing() const { return replacing_(); }
    bool answered() const { return answered_; }
    // Runs once the answer is given, before it is passed on.
    std::function<void()> onAnswered;

    void open(const std::string& folderName);
    void up();
    // Takes a file's name as the name to save under.
    void pick(const std::string& fileName);
    void save();
    void confirmReplace();
    void declineReplace() { replacing_.set(std::nullopt); }
    void cancel();

   private:
    void go(std::filesystem::path folder);
    void answer(std::optional<std::filesystem::path> path);

    base::Observed<std::filesystem::path> folder_;
    base::Observed<std::string> name_;
    base::Observed<std::vector<Entry>> entries_;
    base::Observed<std::string> problem_;
    base::Observed<std::optional<std::string>> replacing_;
    Done done_;
    bool answered_ = false;
  };

  struct Content {
    std::shared_ptr<Model> model;
    ui::View body(ui::Ctx& ctx) const;
  };

  explicit SaveDialog(WindowContext& context);
  ~SaveDialog();
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;

  void run(std::filesystem::path folder, std::string name, Done done);

  // The answer of a chooser that may refuse what the user picked: a path,
  // nothing when the user cancelled, or why the place picked cannot be
  // saved to (the desktop's chooser offering something that is no local
  // file).
  using Choice = base::Result<std::optional<std::filesystem::path>>;
  // Asks through the desktop's file chooser, proposing `name`; when it is
  // missing or fails, asks with this dialog in `folder` instead. `done`
  // runs once.
  void runPreferringPortal(platform::PortalFileChooser& portal, std::filesystem::path folder, std::string name,
                           std::function<void(Choice)> done);
  WindowHost* host() const { return host_.get(); }
  Model* model() const { return model_.get(); }

 private:
  WindowContext& context_;
  std::shared_ptr<Model> model_;
  std::unique_ptr<WindowHost> host_;
  std::vector<base::Subscription> subscriptions_;
  // The desktop chooser's answer reaches only a dialog that is alive.
  std::shared_ptr<SaveDialog*> self_ = std::make_shared<SaveDialog*>(this);
};

}  // namespace app
