/*
 * Assembles the native-messaging manifest from the two built-in extension identifiers and the
 * extras a caller passes. manifestText() serializes what manifest() builds, and manifest() puts
 * each extra through isExtensionID() first, so a malformed one never becomes an allowed origin.
 */
#include "SidebarCore/ChromeHelper.hpp"

#include <algorithm>

// The identifiers and the store address are build settings (CMake cache).

namespace sidebar::ChromeHelper {

const std::array<std::string, 2>& extensionIDs() {
  static const std::array<std::string, 2> ids = {QUORVEL_EXTENSION_ID_1, QUORVEL_EXTENSION_ID_2};
  return ids;
}

const std::string& storeURL() {
  static const std::string url = QUORVEL_STORE_URL;
  return url;
}

bool isExtensionID(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (c < 'a' || c > 'p') return false;
  }
  return true;
}

nlohmann::json manifest(const std::string& hostPath, const std::vector<std::string>& extraIDs) {
  std::vector<std::string> ids(extensionIDs().begin(), extensionIDs().end());
  for (const std::string& id : extraIDs) {
    // The search runs over the growing list, so an extra that repeats a built-in identifier or an
    // earlier extra adds no second origin.
    if (isExtensionID(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  nlohmann::json origins = nlohmann::json::array();
  for (const std::string& id : ids) origins.push_back("chrome-extension://" + id + "/");
  return {
      {"name", std::string(name)},
      {"description", "Quorvel bridge"},
      {"type", "stdio"},
      {"path", hostPath},
      {"allowed_origins", origins},
  };
}

// `hostPath` must be valid UTF-8, since dump() in its default mode throws on other bytes.
std::string manifestText(const std::string& hostPath, const std::vector<std::string>& extraIDs) {
  // nlohmann keeps object keys sorted and never escapes "/".
  return manifest(hostPath, extraIDs).dump(2) + "\n";
}

}  // namespace sidebar::ChromeHelper
