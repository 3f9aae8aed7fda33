#pragma once

// The Library's Downloads and Media sections: the recent entries of the
// Downloads folder by day, or the images of the Downloads and screenshot
// folders as a grid of thumbnails; a search over file names; a preview of
// the selected file (an image, the first lines of a text file, else its
// icon, name and size); opening, showing in the file manager and dragging
// out. The folders are listed when the section appears, not watched.
//
// Opening never runs a file: a double click hands it to the user's program
// for its type (xdg-open), and an executable or a desktop entry, which that
// would start, is shown in the file manager instead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/Files/RecentFiles.hpp"
#include "UI/Views.hpp"

namespace app {

struct FileList {
  enum class Kind { downloads, media };
  Kind kind = Kind::downloads;

  static constexpr std::string_view emptyText = "Nothing here yet!\nCome back after you've found some cool stuff to save.";
  static constexpr std::string_view noMatchText = "Nothing matches.";
  static constexpr std::string_view placeholderText = "Select a file to preview it. Double-click to open it.";
  static constexpr std::string_view revealTitle = "Show in Files";
  static constexpr double cellSide = 130;
  static constexpr double thumbnailSide = 112;
  static constexpr double gridSpacing = 16;
  // How much of a text file the preview reads.
  static constexpr std::size_t textPreviewBytes = 4096;
  static constexpr int textPreviewLines = 40;

  // The files whose name, lower-cased, holds the lower-cased query, in order.
  static std::vector<RecentFiles::File> filtered(const std::vector<RecentFiles::File>& files, std::string_view query);

  // The first lines of a text file, as plain text; empty when it cannot be
  // read as a regular file.
  static std::string firstLines(const std::string& path);
  // A size as a person reads it: "512 bytes", "1.5 KB", "12 MB".
  static std::string sizeText(std::uintmax_t bytes);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
