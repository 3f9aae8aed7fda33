#include "Quorvel/Browsers/NativeHostManifests.hpp"

#include <sys/stat.h>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "SidebarCore/ChromeHelper.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// A manifest larger than this is not ours; it is replaced unread.
constexpr std::size_t maxManifestBytes = 64 * 1024;

bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

std::vector<std::string> NativeHostManifests::addedIDs(const base::Defaults& defaults,
                                                       const std::optional<std::string>& variable) {
  std::vector<std::string> given = defaults.stringArrayValue(idsSetting).value_or(std::vector<std::string>{});
  if (variable) {
    std::size_t start = 0;
    while (start < variable->size()) {
      std::size_t end = variable->find_first_of(", \t\n", start);
      if (end == std::string::npos) end = variable->size();
      if (end > start) given.push_back(variable->substr(start, end - start));
      start = end + 1;
    }
  }
  std::vector<std::string> ids;
  std::size_t dropped = 0;
  for (std::string& id : given) {
    if (sidebar::ChromeHelper::isExtensionID(id)) {
      ids.push_back(std::move(id));
    } else {
      ++dropped;
    }
  }
  if (dropped > 0)
    base::logLine("ignored " + std::to_string(dropped) + " added extension id(s) that are not 32 letters a to p");
  return ids;
}

NativeHostManifests::NativeHostManifests(base::RunLoop& loop, std::string hostPath,
                                         std::vector<ChromeProfiles::Installation> browsers,
                                         std::vector<std::string> addedIDs)
    : loop_(loop),
      browsers_(std::move(browsers)),
      text_(sidebar::ChromeHelper::manifestText(hostPath, addedIDs)) {}

fs::path NativeHostManifests::manifestPath(const fs::path& browserRoot) {
  return browserRoot / "NativeMessagingHosts" / (std::string(sidebar::ChromeHelper::name) + ".json");
}

void NativeHostManifests::start() {
  check();
  // The timer belongs to this object and ends with it.
  timer_ = loop_.every(checkInterval, [this] { check(); });
}

void NativeHostManifests::check() {
  for (const ChromeProfiles::Installation& browser : browsers_) {
    // A browser that was never run here has no folder, and gets none from us.
    bool present = isFolder(browser.root);
    auto [known, added] = present_.try_emplace(browser.root, false);
    bool appeared = present && (added || !known->second);
    known->second = present;
    // A folder that failed is tried again at every look (the user may mend
    // it), but reported only once.
    if (appeared || (present && reported_.contains(browser.root))) write(browser);
  }
}

void NativeHostManifests::write(const ChromeProfiles::Installation& browser) {
  const fs::path folder = browser.root / "NativeMessagingHosts";
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      report(browser.root, folder.string() + " is a symbolic link; not following it");
      return;
    }
    if (!S_ISDIR(info.st_mode)) {
      report(browser.root, folder.string() + " is not a folder");
      return;
    }
  } else {
    base::Status made = base::makeOwnerFolder(folder);
    if (!made.ok()) {
      report(browser.root, made.message());
      return;
    }
  }
  const fs::path file = manifestPath(browser.root);
  // The file itself is replaced by a rename, which never follows a link.
  if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    auto current = base::readFile(file, maxManifestBytes);
    if (current.ok() && current.value() == text_ && (info.st_mode & 07777) == 0644) {
      reported_.erase(browser.root);
      return;
    }
  }
  // The browser reads it as the same user; 0644 as the browsers' own are.
  base::Status written = base::atomicWrite(file, text_, 0644);
  if (!written.ok()) {
    report(browser.root, written.message());
    return;
  }
  reported_.erase(browser.root);
}

void NativeHostManifests::report(const fs::path& root, const std::string& problem) {
  auto& last = reported_[root];
  if (last == problem) return;
  last = problem;
  base::logLine("couldn't register the Chrome helper: " + base::escapeControl(problem));
}

}  // namespace app
