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

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeClosedFields(Writer& writer, const Closed& entry) {
  writer
      .write("tab", entry.tab)
      .write("spaceIndex", entry.spaceIndex)
      .write("todayBefore", entry.todayBefore)
      .write("closedAt", entry.closedAt)
      ;
}

}  // namespace

nlohmann::json writeJson(const Closed& entry) {
  base::JsonFieldWriter writer;
  writeClosedFields(writer, entry);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const Closed& entry) {
  base::JsonStreamFields writer(out);
  writeClosedFields(writer, entry);
  writer.end();
}

}  // namespace sidebar
