#include "SidebarCore/Closed.hpp"

#include "Base/Json.hpp"

namespace sidebar {

base::Status readJson(const base::JsonValue& json, Closed& entry) {
  return json.fields()
      .read("tab", entry.tab)
      .read("spaceIndex", entry.spaceIndex)
      .read("todayBefore", entry.todayBefore)
      .read("closedAt", entry.closedAt)
      .status();
}

nlohmann::json writeJson(const Closed& entry) {
  return base::JsonFieldWriter()
      .write("tab", entry.tab)
      .write("spaceIndex", entry.spaceIndex)
      .write("todayBefore", entry.todayBefore)
      .write("closedAt", entry.closedAt)
      .json();
}

}  // namespace sidebar
