/*
 * Runs file requests through two replaceable calls, logs a failure and hands the status back. A
 * click goes through activate, which picks open or reveal by the file's activation kind; only
 * reveal can also raise an alert.
 */
#include "Quorvel/Files/DesktopFiles.hpp"

#include <memory>

#include "Base/Log.hpp"
#include "Platform/DesktopServices.hpp"
#include "Quorvel/Files/RevealAlert.hpp"

namespace app {

namespace fs = std::filesystem;

DesktopFiles::DesktopFiles() {
  // Shared by both calls: it reaps the programs it started.
  auto desktop = std::make_shared<platform::DesktopServices>();
  calls_ = Calls{
      .open = [desktop](const fs::path& path) { return desktop->openFile(path); },
      .reveal = [desktop](const fs::path& path) { return desktop->reveal(path); },
  };
}

base::Status DesktopFiles::open(const fs::path& path) const {
  // An unset call counts as success, so nothing is logged.
  base::Status opened = calls_.open ? calls_.open(path) : base::success();
  if (!opened.ok()) base::logLine("cannot open a file: " + opened.error().message);
  return opened;
}

base::Status DesktopFiles::reveal(const fs::path& path, const Tell& tell) const {
  base::Status shown = calls_.reveal ? calls_.reveal(path) : base::success();
  if (!shown.ok()) {
    base::logLine("cannot show a file: " + shown.error().message);
    // The flag says whether a click would only show this file; reveal can also be asked for one
    // that opens.
    if (tell) tell(notShownAlert(path, platform::activationOf(path) == platform::FileActivation::reveal));
  }
  return shown;
}

base::Status DesktopFiles::activate(const fs::path& path, const Tell& tell) const {
  if (platform::activationOf(path) == platform::FileActivation::reveal) return reveal(path, tell);
  return open(path);
}

}  // namespace app
