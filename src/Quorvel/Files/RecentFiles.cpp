#include "Quorvel/Files/RecentFiles.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <system_error>
#include <thread>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Base/Files.hpp"
#include "Platform/DesktopServices.hpp"

namespace app::RecentFiles {

namespace fs = std::filesystem;

namespace {

// The most of a folder's ".hidden" file that is read.
constexpr std::size_t kMaxHiddenFileBytes = 1024 * 1024;
// The most of user-dirs.dirs that is read.
constexpr std::size_t kMaxDirsFileBytes = 64 * 1024;
// Folders with fewer entries than this per thread are read on one thread:
// starting a thread costs about as much as reading a thousand entries.
constexpr std::size_t kNamesPerReader = 1024;
constexpr std::size_t kMaxReaders = 4;

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

fs::path configHome(const fs::path& home) {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
  return home / ".config";
}

// The user directory `name` from the user's user-dirs.dirs, read now.
std::optional<fs::path> currentUserDirectory(std::string_view name) {
  const fs::path home = homeFolder();
  auto text = base::readFile(configHome(home) / "user-dirs.dirs", kMaxDirsFileBytes);
  if (!text.ok()) return std::nullopt;
  return userDirectory(*text, name, home);
}

// A folder's real path, so that one folder named two ways compares equal; a
// folder that cannot be resolved keeps its own spelling, tidied.
fs::path realPath(const fs::path& folder) {
  std::error_code error;
  fs::path real = fs::canonical(folder, error);
  if (error) return folder.lexically_normal();
  return real;
}

std::optional<base::Date> dateOf(const statx_timestamp& time) {
  if (time.tv_sec == 0 && time.tv_nsec == 0) return std::nullopt;
  return base::Date::fromUnix(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9);
}

// The names a folder's ".hidden" file lists, one a line.
std::unordered_set<std::string> hiddenNames(int folder) {
  std::unordered_set<std::string> names;
  // Not blocking: a FIFO or device in its place must not stall the scan.
  const int fd = ::openat(folder, ".hidden", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return names;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return names;
  }
  std::string text;
  char buffer[8192];
  while (text.size() < kMaxHiddenFileBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.emplace(text, start, end - start);
    start = end + 1;
  }
  return names;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A listed name and its values, once read.
struct Listed {
  std::string name;
  struct statx values {};
  bool read = false;
  std::optional<std::string> contentType;
};

// Reads the values of every listed name, and its content type when
// `withTypes`. One read is a system call of a few microseconds, which over a
// folder of thousands is most of the scan, and the view waits for it; so
// large folders are read by a few threads at once, each on its
// own stretch of the list. The caller still waits for every read: the scan
// stays synchronous, and the order of the list is kept.
//
// Content types are guessed from names through the desktop's type tables,
// which costs as much as the read itself; within one scan a type is guessed
// once per extension (everything from the name's first dot, so "x.tar.gz"
// and "y.gz" stay apart) and reused by each reader for the names that share
// it. A name without a dot is guessed alone.
class TypesByExtension {
 public:
  std::string of(std::string_view name) {
    const std::size_t dot = name.find('.', 1);
    if (dot == std::string_view::npos) return platform::contentTypeForName(name);
    const std::string_view extension = name.substr(dot);
    auto known = types_.find(extension);
    if (known == types_.end()) {
      // Guessed for the extension alone, so that no one name's own pattern
      // decides it for the others.
      known = types_.emplace(std::string(extension), platform::contentTypeForName("file" + std::string(extension)))
                  .first;
    }
    return known->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> types_;
};

void readValues(int folder, bool withTypes, std::vector<Listed>& listed) {
  auto readRange = [folder, withTypes, &listed](std::size_t begin, std::size_t end) {
    TypesByExtension types;  // one per reader: no lock between them
    for (std::size_t i = begin; i < end; ++i) {
      Listed& item = listed[i];
      // Links are followed: an entry is what it points at, and a broken
      // link has no values to read.
      item.read = ::statx(folder, item.name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MTIME | STATX_BTIME,
                          &item.values) == 0;
      if (item.read && withTypes) {
        item.contentType =
            S_ISDIR(item.values.stx_mode) ? std::string("inode/directory") : types.of(item.name);
      }
    }
  };
  const std::size_t hardware = std::max(1U, std::thread::hardware_concurrency());
  const std::size_t readers = std::min({kMaxReaders, hardware, listed.size() / kNamesPerReader});
  if (readers <= 1) {
    readRange(0, listed.size());
    return;
  }
  const std::size_t share = (listed.size() + readers - 1) / readers;
  // Helpers joined within this call rather than base::OffLoopJobs: they
  // split one synchronous read between cores and answer nothing to the loop.
  std::vector<std::jthread> helpers;
  helpers.reserve(readers - 1);
  try {
    for (std::size_t r = 1; r < readers; ++r) {
      helpers.emplace_back(readRange, std::min(listed.size(), r * share), std::min(listed.size(), (r + 1) * share));
    }
  } catch (const std::system_error&) {
    // No thread to spare: the stretches not handed out are read here.
    const std::size_t handedOut = helpers.size();
    readRange(std::min(listed.size(), (handedOut + 1) * share), listed.size());
  }
  readRange(0, std::min(listed.size(), share));
}

// Lists the folder's entries that are not hidden and whose values can be
// read; asks for content types only when `withTypes`.
void list(const fs::path& folder, bool withTypes, const std::function<void(const Entry&)>& each) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  const std::unordered_set<std::string> hidden = hiddenNames(fd);
  std::vector<Listed> listed;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name.empty() || name.front() == '.') continue;
    if (!hidden.empty() && hidden.contains(item->d_name)) continue;
    listed.push_back(Listed{.name = std::string(name)});
  }
  readValues(fd, withTypes, listed);

  std::string prefix = folder.string();
  if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
  Entry entry;
  for (Listed& item : listed) {
    if (!item.read) continue;
    const struct statx& values = item.values;
    entry.path.clear();
    entry.path.reserve(prefix.size() + item.name.size());
    entry.path.append(prefix).append(item.name);
    entry.added = (values.stx_mask & STATX_BTIME) ? dateOf(values.stx_btime) : std::nullopt;
    entry.modified = (values.stx_mask & STATX_MTIME) ? dateOf(values.stx_mtime) : std::nullopt;
    entry.contentType = std::move(item.contentType);
    each(entry);
  }
}

}  // namespace

std::optional<fs::path> userDirectory(std::string_view text, std::string_view name, const fs::path& home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    if (line.size() < 2 || line.front() != '"') return std::nullopt;
    const std::size_t close = line.rfind('"');
    if (close == 0) return std::nullopt;
    // Shell quoting: a backslash keeps the next character as it is.
    std::string value;
    for (std::size_t i = 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) ++i;
      value.push_back(line[i]);
    }
    fs::path path;
    if (value.starts_with("$HOME")) {
      std::string_view rest = std::string_view(value).substr(5);
      if (!rest.empty() && rest.front() != '/') return std::nullopt;
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      path = rest.empty() ? home : home / rest;
    } else if (value.starts_with('/')) {
      path = value;
    } else {
      return std::nullopt;
    }
    if (path.lexically_normal() == home.lexically_normal()) return std::nullopt;
    return path;
  }
  return std::nullopt;
}

const fs::path& downloads() {
  static const fs::path folder = currentUserDirectory("DOWNLOAD").value_or(homeFolder() / "Downloads");
  return folder;
}

fs::path screenshotsIn(const fs::path& pictures, const fs::path& desktop) {
  // Screenshot tools here save into a "Screenshots" folder of Pictures, or
  // into Pictures itself.
  for (const fs::path& folder : {pictures / "Screenshots", pictures}) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder;
  }
  return desktop;
}

fs::path screenshots() {
  const fs::path home = homeFolder();
  return screenshotsIn(currentUserDirectory("PICTURES").value_or(home / "Pictures"),
                       currentUserDirectory("DESKTOP").value_or(home / "Desktop"));
}

bool keeps(const Entry& entry, bool imagesOnly, bool screenshotFolder) {
  if (!entry.contentType) return !imagesOnly && !screenshotFolder;
  const bool image = platform::isImageType(*entry.contentType);
  if (imagesOnly && !image) return false;
  if (screenshotFolder) return image || platform::isMovieType(*entry.contentType);
  return true;
}

std::string_view File::name() const {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

File fileOf(const Entry& entry) {
  return File{entry.path, entry.added.value_or(entry.modified.value_or(distantPast))};
}

void sortNewestFirst(std::vector<File>& files) {
  std::ranges::sort(files, [](const File& a, const File& b) {
    if (a.added != b.added) return a.added > b.added;
    return a.path < b.path;
  });
}

std::vector<File> load(const std::vector<fs::path>& folders, bool imagesOnly,
                       const std::vector<fs::path>& screenshotsOnly) {
  std::set<fs::path> screenshotFolders;
  for (const fs::path& folder : screenshotsOnly) screenshotFolders.insert(realPath(folder));
  std::set<fs::path> listed;
  std::vector<File> files;
  for (const fs::path& folder : folders) {
    const fs::path real = realPath(folder);
    if (!listed.insert(real).second) continue;
    const bool screenshotFolder = screenshotFolders.contains(real);
    list(folder, imagesOnly || screenshotFolder, [&](const Entry& entry) {
      if (keeps(entry, imagesOnly, screenshotFolder)) files.push_back(fileOf(entry));
    });
  }
  sortNewestFirst(files);
  return files;
}

}  // namespace app::RecentFiles
