#pragma once

// What the Library's views are handed besides their inputs: where the
// downloads and screenshots are, what opening and revealing a file do, and
// the decoder of preview images. The Library window sets them from the
// desktop; tests set their own.

#include <filesystem>
#include <functional>
#include <string>

#include "Quorvel/Files/RecentFiles.hpp"

namespace app {

class Thumbnailer;

struct LibraryFolders {
  std::function<std::filesystem::path()> downloads;
  std::function<std::filesystem::path()> screenshots;
};

struct LibraryFoldersKey {
  using Value = LibraryFolders;
  static Value defaultValue() {
    return {[] { return RecentFiles::downloads(); }, [] { return RecentFiles::screenshots(); }};
  }
};

// Opening a file with the user's program (xdg-open, one argument) and
// showing it in the file manager.
struct FileActions {
  std::function<void(const std::string& path)> open;
  std::function<void(const std::string& path)> reveal;
};

struct FileActionsKey {
  using Value = FileActions;
  static Value defaultValue() { return {[](const std::string&) {}, [](const std::string&) {}}; }
};

// The thumbnailer of the preview pane's large images (the grid's small
// thumbnails come from ThumbnailerKey); none: the pane shows the file icon.
struct PreviewerKey {
  using Value = Thumbnailer*;
  static Value defaultValue() { return nullptr; }
};

}  // namespace app
