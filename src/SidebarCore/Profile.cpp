#include "SidebarCore/Profile.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"

std::size_t std::hash<sidebar::Profile>::operator()(const sidebar::Profile& profile) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, profile.key);
  sidebar::hashing::add(seed, profile.name);
  sidebar::hashing::add(seed, profile.browser);
  sidebar::hashing::add(seed, profile.extensionID);
  sidebar::hashing::add(seed, profile.chromeFolder);
  return seed;
}

namespace sidebar {

base::Status readJson(const base::JsonValue& json, Profile& profile) {
  return json.fields()
      .read("key", profile.key)
      .read("name", profile.name)
      .read("browser", profile.browser)
      .read("extensionID", profile.extensionID)
      .read("chromeFolder", profile.chromeFolder)
      .status();
}

nlohmann::json writeJson(const Profile& profile) {
  return base::JsonFieldWriter()
      .write("key", profile.key)
      .write("name", profile.name)
      .write("browser", profile.browser)
      .write("extensionID", profile.extensionID)
      .write("chromeFolder", profile.chromeFolder)
      .json();
}

}  // namespace sidebar
