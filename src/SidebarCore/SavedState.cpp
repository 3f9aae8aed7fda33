#include "SidebarCore/SavedState.hpp"

#include "Base/Json.hpp"

namespace sidebar {

base::Status readJson(const base::JsonValue& json, SavedState& saved) {
  return json.fields()
      .read("version", saved.version)
      .read("layout", saved.layout)
      .read("archive", saved.archive)
      .read("spaceIndex", saved.spaceIndex)
      .read("collapsed", saved.collapsed)
      .read("selectedTab", saved.selectedTab)
      .read("lastActive", saved.lastActive)
      .status();
}

nlohmann::json writeJson(const SavedState& saved) {
  return base::JsonFieldWriter()
      .write("version", saved.version)
      .write("layout", saved.layout)
      .write("archive", saved.archive)
      .write("spaceIndex", saved.spaceIndex)
      .write("collapsed", saved.collapsed)
      .write("selectedTab", saved.selectedTab)
      .write("lastActive", saved.lastActive)
      .json();
}

}  // namespace sidebar
