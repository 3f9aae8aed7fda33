#pragma once

// What the open and the save dialogs have in common apart from their window:
// the folder shown and what it holds (sub-folders to open, files, a way up),
// and the answer given once, the chosen path or nothing when the user
// cancelled. Each dialog's model adds what it asks of the user on top.
// Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/Observed.hpp"

namespace app {

class FolderBrowser {
 public:
  using Done = std::function<void(std::optional<std::filesystem::path>)>;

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

  FolderBrowser(std::filesystem::path folder, Done done);
  virtual ~FolderBrowser() = default;
  FolderBrowser(const FolderBrowser&) = delete;
  FolderBrowser& operator=(const FolderBrowser&) = delete;

  const std::filesystem::path& folder() const { return folder_(); }
  const std::vector<Entry>& entries() const { return entries_(); }
  bool answered() const { return answered_; }
  // Runs once the answer is given, before it is passed on.
  std::function<void()> onAnswered;

  void open(const std::string& folderName);
  void up();
  void cancel() { answer(std::nullopt); }

 protected:
  // Gives the answer, once: later answers are ignored.
  void answer(std::optional<std::filesystem::path> path);

 private:
  // What a dialog forgets when the folder shown changes.
  virtual void left() {}
  void go(std::filesystem::path folder);

  base::Observed<std::filesystem::path> folder_;
  base::Observed<std::vector<Entry>> entries_;
  Done done_;
  bool answered_ = false;
};

}  // namespace app
