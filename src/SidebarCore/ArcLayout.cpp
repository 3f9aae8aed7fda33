/*
 * Reads and writes the layout as JSON. Both writers pass through one template that lists the
 * members, so the tree and the stream form cannot drift apart in names or order.
 */
#include "SidebarCore/ArcLayout.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/SavedFields.hpp"

namespace sidebar {

base::Status readJson(const base::JsonValue& json, ArcLayout& layout) {
  return readArcLayoutFields(json.fields(), layout).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeArcLayoutFields(Writer& writer, const ArcLayout& layout) {
  writer
      .write("favoritesByProfile", layout.favoritesByProfile)
      .write("spaces", layout.spaces)
      .write("rules", layout.rules)
      .write("profiles", layout.profiles)
      ;
}

}  // namespace

nlohmann::json writeJson(const ArcLayout& layout) {
  base::JsonFieldWriter writer;
  writeArcLayoutFields(writer, layout);
  // The writer is given up as an rvalue to hand over its finished value, so it must not be used
  // afterwards.
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const ArcLayout& layout) {
  base::JsonStreamFields writer(out);
  writeArcLayoutFields(writer, layout);
  writer.end();
}

}  // namespace sidebar
