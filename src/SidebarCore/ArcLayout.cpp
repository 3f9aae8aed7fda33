#include "SidebarCore/ArcLayout.hpp"

#include "Base/Json.hpp"

namespace sidebar {

base::Status readJson(const base::JsonValue& json, ArcLayout& layout) {
  return json.fields()
      .read("favoritesByProfile", layout.favoritesByProfile)
      .read("spaces", layout.spaces)
      .read("rules", layout.rules)
      .read("profiles", layout.profiles)
      .status();
}

nlohmann::json writeJson(const ArcLayout& layout) {
  return base::JsonFieldWriter()
      .write("favoritesByProfile", layout.favoritesByProfile)
      .write("spaces", layout.spaces)
      .write("rules", layout.rules)
      .write("profiles", layout.profiles)
      .json();
}

}  // namespace sidebar
