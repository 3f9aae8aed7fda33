#pragma once

// What the application tells Chrome about itself: the native-messaging host's
// name, the identities of the system's own extension, its store page, and the
// manifest through which Chrome finds `tavelin` and knows which extension may
// start it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sidebar::ChromeHelper {

// The host name, also the manifest's file name without ".json".
inline constexpr std::string_view name = "dev.drennick.bridge";

// The system's Chrome extension, as built (build settings): two 32-letter
// extension identifiers; the store page shows the first.
const std::array<std::string, 2>& extensionIDs();
const std::string& storeURL();

// Whether `id` reads as a Chrome extension identifier: 32 letters from "a"
// to "p".
bool isExtensionID(std::string_view id);

// The manifest: "name", "description", "type" ("stdio"), "path" (the host
// executable given) and "allowed_origins" (one "chrome-extension://<id>/"
// per extension identifier, in order, then one per identifier of
// `extraIDs` not already among them; identifiers that do not read as such
// are left out).
nlohmann::json manifest(const std::string& hostPath, const std::vector<std::string>& extraIDs = {});

// The manifest as Chrome's files hold it: pretty-printed, keys sorted,
// slashes not escaped.
std::string manifestText(const std::string& hostPath, const std::vector<std::string>& extraIDs = {});

}  // namespace sidebar::ChromeHelper
