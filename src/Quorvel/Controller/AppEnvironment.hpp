#pragma once

// What the application learns from its environment once, at start: where its
// data folder is, whether it runs in test mode (SIDEBAR_DATA_DIR present,
// with any value) and headless (SIDEBAR_HEADLESS as well), the test screen
// list, the folder whose Arc files are imported, and where the host
// executable stands. Passed to the application delegate, so that nothing
// reads the process environment behind a test's back.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct AppEnvironment {
  // Reads one variable; nothing when it is not set.
  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;

  // The data folder: SIDEBAR_DATA_DIR when present (made absolute against
  // the working folder, so an empty value means the working folder itself),
  // else "Drennick" in $XDG_DATA_HOME (by default ~/.local/share).
  std::filesystem::path folder;
  // Test mode: the key in "dev.key", no preference migration, no Chrome
  // manifest, the test screen list, test log lines.
  bool testing = false;
  // Test mode with SIDEBAR_HEADLESS too: the in-memory window system,
  // invisible click-through panels, no global shortcuts.
  bool headless = false;
  // SIDEBAR_SCREENS, read only in test mode.
  std::optional<std::string> testScreens;
  // The folder whose Arc files are read: SIDEBAR_IMPORT_DIR when set and not
  // empty, else the Arc browser's own folder (ArcImport::folder()).
  std::filesystem::path arcFolder;
  // $XDG_CONFIG_HOME, else ~/.config: where Chrome's and Chromium's folders are.
  std::filesystem::path configFolder;
  // SIDEBAR_EXTENSION_IDS: extension identifiers the manifest allows besides
  // the built ones.
  std::optional<std::string> extensionIDs;
  // SIDEBAR_BROWSER_APP: the program started in place of a browser's own.
  // The process's variable also makes every browser count as installed
  // (ChromeProfiles); one given only here, as the tests' harness gives a
  // stand-in, changes nothing but the program started.
  std::optional<std::filesystem::path> browserApp;
  // The native-messaging host `tavelin` when it stands beside the running
  // executable (the installed layout); nothing otherwise.
  std::optional<std::filesystem::path> hostExecutable;

  // The environment of this process.
  static AppEnvironment fromProcess();
  // The same rules over any lookup, with the home folder and the running
  // executable given (for tests).
  static AppEnvironment from(const Lookup& lookup, const std::filesystem::path& home,
                             const std::optional<std::filesystem::path>& executable);
};

}  // namespace app
