#pragma once

// What the application tells Chrome about itself: the native-messaging host's
// name, the identities of the system's own extension, its store page, and the
// manifest through which Chrome finds `tavelin` and knows which extension may
// start it.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Result.hpp"

namespace sidebar::ChromeHelper {

// The host name, also the manifest's file name without ".json".
inline constexpr std::string_view name = "dev.drennick.bridge";

// The system's Chrome extension, as built (build settings): two 32-letter
// extension identifiers; the store page shows the first.
const std::array<std::string, 2>& extensionIDs();
const std::string& storeURL();

// The manifest: "name", "description", "type" ("stdio"), "path" (the host
// executable given) and "allowed_origins" (one "chrome-extension://<id>/"
// per extension identifier, in order).
nlohmann::json manifest(const std::string& hostPath);

// The manifest as Chrome's files hold it: pretty-printed, keys sorted,
// slashes not escaped.
std::string manifestText(const std::string& hostPath);

// Where the manifest goes: `NativeMessagingHosts` in Chrome's user-data
// folder under the user's configuration folder (always the user's own, not a
// test's SIDEBAR_CHROME_DIR), and in Chromium's too when Chromium has been
// used (its user-data folder exists). `configFolder` is $XDG_CONFIG_HOME or
// ~/.config.
std::vector<std::filesystem::path> manifestFolders(const std::filesystem::path& configFolder);

// Writes the manifest into every folder of manifestFolders(), atomically.
// Fails with the first failure, having tried every folder.
base::Status writeManifests(const std::string& hostPath,
                            const std::filesystem::path& configFolder);

}  // namespace sidebar::ChromeHelper
