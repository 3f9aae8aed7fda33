#pragma once

// What the Library's views are handed besides their inputs: where the
// downloads and screenshots are, and the decoder of preview images (opening
// and showing a file go through the window's DesktopFilesKey). The Library
// window sets them; tests set their own.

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

// The thumbnailer of the preview pane's large images (the grid's small
// thumbnails come from ThumbnailerKey); none: the pane shows the file icon.
struct PreviewerKey {
  using Value = Thumbnailer*;
  static Value defaultValue() { return nullptr; }
};

}  // namespace app
