#include "SidebarCore/ChromeHelper.hpp"

#include "Base/Files.hpp"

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

nlohmann::json manifest(const std::string& hostPath) {
  nlohmann::json origins = nlohmann::json::array();
  for (const std::string& id : extensionIDs()) origins.push_back("chrome-extension://" + id + "/");
  return {
      {"name", std::string(name)},
      {"description", "Quorvel bridge"},
      {"type", "stdio"},
      {"path", hostPath},
      {"allowed_origins", origins},
  };
}

std::string manifestText(const std::string& hostPath) {
  // nlohmann keeps object keys sorted and never escapes "/".
  return manifest(hostPath).dump(2) + "\n";
}

std::vector<std::filesystem::path> manifestFolders(const std::filesystem::path& configFolder) {
  std::vector<std::filesystem::path> folders{configFolder / "google-chrome" / "NativeMessagingHosts"};
  std::error_code error;
  if (std::filesystem::is_directory(configFolder / "chromium", error))
    folders.push_back(configFolder / "chromium" / "NativeMessagingHosts");
  return folders;
}

base::Status writeManifests(const std::string& hostPath,
                            const std::filesystem::path& configFolder) {
  std::string text = manifestText(hostPath);
  base::Status first = base::success();
  for (const auto& folder : manifestFolders(configFolder)) {
    base::Status status = base::makeOwnerFolder(folder);
    // Chrome reads it as the same user; 0644 as Chrome's own manifests are.
    if (status.ok()) status = base::atomicWrite(folder / (std::string(name) + ".json"), text, 0644);
    if (!status.ok() && first.ok()) first = status;
  }
  return first;
}

}  // namespace sidebar::ChromeHelper
