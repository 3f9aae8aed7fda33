/*
 * Converts archive entries to and from JSON, reducing an older entry's whole list to the one index
 * a restore needs. Both writeJson() forms go through writeClosedFields(), so they emit the same
 * members.
 */
#include "SidebarCore/Closed.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SavedFields.hpp"

namespace sidebar {

TodayBefore TodayBefore::of(std::span<const Node> list, std::string_view tabId) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // In a list of A, a split holding B and C, then D, the tab C gives 1, the index of the split.
    if (list[i].id == tabId || tree::contains(list[i].children, tabId)) return TodayBefore{.position = i};
  }
  return TodayBefore{};
}

base::Status readJson(const base::JsonValue& json, Closed& entry) {
  std::optional<std::size_t> position;
  std::optional<NodeList> wholeList;
  base::Status status = readClosedFields(json.fields(), entry, position).status();
  if (!status) return status;
  // A stored index settles the place, and "todayBefore" is then not even looked at.
  if (position) {
    entry.todayBefore = TodayBefore{.position = *position};
    return status;
  }
  status = json.fields().read("todayBefore", wholeList).status();
  if (!status) return status;
  // Clears what a reused `entry` may still hold, so an entry with neither member ends without a
  // place.
  entry.todayBefore.reset();
  if (wholeList) entry.todayBefore = TodayBefore::of(*wholeList, entry.tab.id);
  return status;
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeClosedFields(Writer& writer, const Closed& entry) {
  writer
      .write("tab", entry.tab)
      .write("spaceIndex", entry.spaceIndex)
      .write("todayPosition", entry.todayBefore ? std::optional<std::size_t>(entry.todayBefore->position) : std::nullopt)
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
