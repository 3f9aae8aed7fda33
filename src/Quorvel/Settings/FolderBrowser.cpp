/*
 * Reads folders for a dialog's model and moves through the tree. Every move runs through go, which
 * sets the path and then its fresh listing; open and up afterwards call left, so a derived model
 * drops what belonged to the folder it came from. The result leaves through answer, which lets the
 * first call through and ignores the rest.
 */
#include "Quorvel/Settings/FolderBrowser.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::vector<FolderBrowser::Entry> FolderBrowser::list(const fs::path& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // A separate error code: an entry whose kind cannot be read is listed as a file and does not
    // end the loop.
    std::error_code kindError;
    entries.push_back({name, it->is_directory(kindError)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
  return entries;
}

fs::path FolderBrowser::startFolder() {
  const char* home = std::getenv("HOME");
  const fs::path base = home && *home ? fs::path(home) : fs::current_path();
  std::error_code error;
  if (fs::is_directory(base / "Documents", error)) return base / "Documents";
  return base;
}

// left is not called here, as a derived model's override cannot be reached while the base is being
// constructed.
FolderBrowser::FolderBrowser(fs::path folder, Done done) : done_(std::move(done)) { go(std::move(folder)); }

void FolderBrowser::go(fs::path folder) {
  folder_.set(folder);
  entries_.set(list(folder));
}

void FolderBrowser::open(const std::string& folderName) {
  go(folder() / folderName);
  left();
}

void FolderBrowser::up() {
  // The root is its own parent, and a one-part relative path such as "docs" has none; both stay
  // where they are.
  if (!folder().has_parent_path() || folder().parent_path() == folder()) return;
  go(folder().parent_path());
  left();
}

void FolderBrowser::answer(std::optional<fs::path> path) {
  if (answered_) return;
  // Set before either callback runs, so a cancel arriving from inside onAnswered returns at once.
  answered_ = true;
  // Moved out first: the answer may start another request.
  Done done = std::move(done_);
  if (onAnswered) onAnswered();
  if (done) done(std::move(path));
}

}  // namespace app
