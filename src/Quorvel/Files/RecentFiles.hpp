#pragma once

// What the user recently downloaded or captured: the entries of the
// Downloads folder and of the screenshot folder, each dated by when it
// arrived, newest first. The folders are only listed, never written.
//
// Linux keeps no "date added to the folder": an entry is dated by its birth
// time where the file system records one (the moment the file came into
// being, unchanged by later edits), else by its modification time, else the
// distant past. Hidden entries are names beginning with a dot and the names
// the folder's ".hidden" file lists, as file managers hide them. Content
// types come from the entry's name, as a listing gives them, without reading
// the files.
//
// Synchronous: the caller waits for the whole scan, so the views run it away
// from the main thread (RecentFilesScanner); a large folder's entries are
// read by a few threads at once.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"

namespace app::RecentFiles {

struct File {
  // The entry's absolute path. Kept as plain text: a scan makes thousands,
  // and a filesystem path splits itself into components when made.
  std::string path;
  // When the entry arrived in its folder (see above).
  base::Date added;

  bool operator==(const File&) const = default;

  // The last component of the path, as a list shows it.
  std::string_view name() const;
};

// The date of an entry with neither a birth nor a modification time:
// 0001-01-01 00:00:00 UTC.
inline constexpr base::Date distantPast{-63114076800.0};

// The Downloads folder: the XDG user directory DOWNLOAD, else "Downloads" in
// the home folder. Worked out once per process.
const std::filesystem::path& downloads();
// The screenshot folder, worked out at every call: screenshotsIn() the XDG
// user directory PICTURES (else ~/Pictures) and the XDG DESKTOP directory
// (else ~/Desktop).
std::filesystem::path screenshots();
// "Screenshots" in `pictures` when that folder exists, else `pictures` when
// it exists, else `desktop`.
std::filesystem::path screenshotsIn(const std::filesystem::path& pictures, const std::filesystem::path& desktop);

// Every entry of the folders, newest first; entries that arrived at the same
// moment are ordered by path, so the result never depends on the listing's
// order. A folder given twice, or under two names (a trailing slash, a link),
// is listed once. With `imagesOnly`, only images are kept. A folder that is
// one of `screenshotsOnly` keeps only images and movies. Whatever cannot be
// read is left out: a folder that cannot be listed contributes nothing.
std::vector<File> load(const std::vector<std::filesystem::path>& folders, bool imagesOnly,
                       const std::vector<std::filesystem::path>& screenshotsOnly);

// --- The parts of a scan, for tests ---

// One listed entry, as the listing gives it.
struct Entry {
  std::string path;
  std::optional<base::Date> added;
  std::optional<base::Date> modified;
  // Absent when the listing gave none; asked for only when a filter needs it.
  std::optional<std::string> contentType;
};

// Whether a scan keeps the entry: `imagesOnly` drops everything but images
// (and entries without a type); a screenshot folder keeps only images and
// movies.
bool keeps(const Entry& entry, bool imagesOnly, bool screenshotFolder);
// The kept entry: dated by `added`, else `modified`, else the distant past.
File fileOf(const Entry& entry);
// Newest first; equal dates by path.
void sortNewestFirst(std::vector<File>& files);

// The value of an XDG user directory ("DOWNLOAD", "PICTURES", "DESKTOP") in
// the text of a user-dirs.dirs file: "$HOME/..." or an absolute path, in
// double quotes. Absent when the name is not set, its value has another form,
// or it names the home folder itself (which means the directory is unused).
std::optional<std::filesystem::path> userDirectory(std::string_view dirsFileText, std::string_view name,
                                                   const std::filesystem::path& home);

}  // namespace app::RecentFiles
