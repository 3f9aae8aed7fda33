/*
 * Builds the settings model that the page tests share, and folders that refuse writes. Fixture
 * takes the controller's services, replaces many of them with lambdas that write to or read from
 * one shared record, and hands them to the model before giving it the state and reading the
 * browsers. RefusingFolder mounts a small tmpfs in a private mount namespace where it can, and
 * otherwise falls back on folder permissions. Callers must look at ready() before they rely on a
 * refusal.
 */
#include "Quorvel/Settings/SettingsSupport.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace settingstest {

namespace fs = std::filesystem;

Fixture::Fixture(std::unique_ptr<sidebar::SidebarState> given,
                 std::vector<std::pair<std::string, std::string>> chromeProfiles)
    : state(std::move(given)) {
  // The lambdas share ownership of the record and don't hold `this`, so they stay valid when a
  // fixture is moved out of a function.
  std::shared_ptr<Recorded> r = recorded;
  // The pages on their own, without the application's preferences.
  app::SettingsServices services = controller->settingsServices();
  services.defaults = nullptr;
  services.connected = [r] { return r->connected; };
  services.linkChromeFolder = [r](const std::string& key, const std::string& folder) {
    r->links.emplace_back(key, folder);
  };
  services.browsers = [chromeProfiles] { return app::BrowserFacts{.profiles = chromeProfiles, .installed = {"Chromium"}}; };
  services.arcFolder = [r] { return r->arcFolder; };
  services.dataFolder = "/data/Drennick";
  services.reveal = [r](const fs::path& path) {
    r->revealed.push_back(path);
    return base::success();
  };
  services.chooseSaveFile = [r](const std::string& name, app::SettingsServices::SaveDone done) {
    // Noted before the outcome is chosen, so a refused save leaves its proposed name in the record
    // too.
    r->proposedNames.push_back(name);
    // A refusal wins over saveAnswer. Either way `done` runs before this call returns.
    if (r->saveRefusal) {
      done(base::Error{*r->saveRefusal});
    } else {
      done(r->saveAnswer);
    }
  };
  model = std::make_unique<app::SettingsModel>(std::move(services));
  model->setState(state);
  model->readBrowsers();
}

// Replaces the host of an earlier call, so a reference or node from that one is no longer valid.
ui::TestHost& Fixture::show(ui::View view) {
  host = std::make_unique<ui::TestHost>(controller->around(std::move(view)),
                                        base::Size{app::SettingsWindow::width, app::SettingsWindow::height});
  return *host;
}

// Searches depth first, a node before its children, and the text must match in full.
const ui::Node* findText(const ui::Node& root, std::string_view text) {
  if (root.text() == text) return &root;
  for (const auto& child : root.children()) {
    if (const ui::Node* found = findText(*child, text)) return found;
  }
  return nullptr;
}

const ui::Node* findLabel(const ui::Node& root, std::string_view label) {
  if (root.accessibilityLabel() == label) return &root;
  for (const auto& child : root.children()) {
    if (const ui::Node* found = findLabel(*child, label)) return found;
  }
  return nullptr;
}

namespace {

// The test process's own mount namespace, so that what it mounts is seen by
// it alone and goes with it.
bool ownMounts() {
  // Tried once per process and remembered, since leaving the shared namespace is a change for the
  // rest of the run. It needs the superuser, and the mounts are made private because a new
  // namespace can still pass its mounts on to the old one.
  static const bool owned = [] {
    if (::geteuid() != 0) return false;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return owned;
}

void write(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace

RefusingFolder::RefusingFolder(Kind kind, const fs::path& path,
                               const std::vector<std::pair<std::string, std::string>>& existing)
    : path_(path) {
  fs::create_directories(path_);
  // The namespace is checked first, so nothing is ever mounted where other processes would see it.
  if (ownMounts() && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0) {
    mounted_ = true;
    // Written before the remount below, after which the file system takes no files.
    for (const auto& [name, content] : existing) write(path_ / name, content);
    if (kind == Kind::readOnly) {
      ready_ = ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    } else {
      // Fills what is left, a page at a time, until the file system refuses.
      std::ofstream filler(path_ / "filler", std::ios::binary);
      const std::string page(4096, 'x');
      // The flush pushes each page out of the stream's buffer, so a full file system shows up as a
      // failed stream and ends the loop. With 64k that is at most 16 pages of 4096 bytes.
      while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
      }
      ready_ = true;
    }
    return;
  }
  // Without mounts: a folder without write permission refuses everyone but
  // the superuser; there is no full file system to be had.
  for (const auto& [name, content] : existing) write(path_ / name, content);
  // `ready_` stays false for a full folder and for the superuser, whom the permission bits
  // wouldn't stop.
  if (kind == Kind::readOnly && ::geteuid() != 0) ready_ = ::chmod(path_.c_str(), 0555) == 0;
}

// Undoes whichever way was used: the tmpfs is detached along with its files, or the write
// permission is given back so that the folder's contents can be deleted. It must run before the
// enclosing temporary folder is removed.
RefusingFolder::~RefusingFolder() {
  if (mounted_) {
    ::umount2(path_.c_str(), MNT_DETACH);
  } else {
    ::chmod(path_.c_str(), 0755);
  }
}

}  // namespace settingstest
