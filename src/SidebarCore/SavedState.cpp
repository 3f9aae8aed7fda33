/*
 * Reads the saved state from a parsed document and writes it as a tree or a stream. Both writers
 * run the same member chain, so the two forms cannot drift apart.
 */
#include "SidebarCore/SavedState.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/SavedFields.hpp"

namespace sidebar {

base::Status readJson(const base::JsonValue& json, SavedState& saved) {
  return readSavedStateFields(json.fields(), saved).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeSavedStateFields(Writer& writer, const SavedState& saved) {
  // These names must match those in readSavedStateFields, or a written state would not read back.
  writer
      .write("version", saved.version)
      .write("layout", saved.layout)
      .write("archive", saved.archive)
      .write("spaceIndex", saved.spaceIndex)
      .write("collapsed", saved.collapsed)
      .write("selectedTab", saved.selectedTab)
      .write("lastActive", saved.lastActive)
      ;
}

}  // namespace

nlohmann::json writeJson(const SavedState& saved) {
  base::JsonFieldWriter writer;
  writeSavedStateFields(writer, saved);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const SavedState& saved) {
  base::JsonStreamFields writer(out);
  writeSavedStateFields(writer, saved);
  // Comes after the last member, since it ends the record begun on `out`.
  writer.end();
}

}  // namespace sidebar
