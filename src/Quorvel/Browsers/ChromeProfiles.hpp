#pragma once

// Google Chrome as the application knows it: its user-data folder, the
// profiles listed in its "Local State", the map from the identity each
// instance of our extension reports to the profile folder it runs in, and
// starting Chrome, optionally in a profile on an address. Chrome's files are
// only read. Everything runs on the caller's thread.
//
// Environment: SIDEBAR_CHROME_DIR replaces the user-data folder (listing and
// mapping only), SIDEBAR_BROWSER_APP the program started, SIDEBAR_BROWSER_ARGS
// (separated by U+001F) adds arguments before the caller's, and
// SIDEBAR_DATA_DIR is passed on so that the host Chrome starts finds our
// socket.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SidebarCore/ChromeProfileMap.hpp"

namespace app::ChromeProfiles {

// sRGB components from 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const Color&) const = default;
};

// One Chrome profile, identified by its folder.
struct Info {
  std::string folder;
  std::string name;
  std::optional<Color> color;
  bool operator==(const Info&) const = default;
};

// SIDEBAR_CHROME_DIR when set, else google-chrome in the user's configuration
// folder ($XDG_CONFIG_HOME, by default ~/.config).
std::filesystem::path root();

// The profiles of "Local State", sorted by folder as people sort names
// ("Profile 2" before "Profile 10"); empty when the file is missing or
// malformed.
std::vector<Info> profiles();
// The same, from the text of a "Local State" file.
std::vector<Info> profilesFrom(std::string_view localState);
// (folder, name) pairs in the order of profiles().
std::vector<std::pair<std::string, std::string>> list();

// Scans every profile folder that has extension storage or a "Local State"
// entry for the identities of our extension.
sidebar::ChromeProfileMap::FolderMap folders();

// Starts Chrome with SIDEBAR_BROWSER_ARGS and `arguments`, in the background.
// Without arguments, a Chrome that already runs is left as it is (bringing
// its window forward is the window system's business). Does nothing when
// Chrome is not installed; logs when the start fails.
void launch(const std::vector<std::string>& arguments);
// launch() with "--profile-directory=<folder>" and the address. An address
// beginning with "-" would be taken as an option and is never passed.
void open(const std::string& address, const std::string& folder);

// Whether Chrome can be started: SIDEBAR_BROWSER_APP is set, or google-chrome
// is on PATH.
bool installed();
// Whether a process of that program runs.
bool running();

}  // namespace app::ChromeProfiles
