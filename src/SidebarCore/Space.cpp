/*
 * Hashes a Space and converts it to and from JSON; both written forms go through one field list,
 * so they cannot drift apart in names or members.
 */
#include "SidebarCore/Space.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"
#include "SidebarCore/SavedFields.hpp"

// Mixes in the same eight members that the defaulted operator== compares, so equal Spaces hash
// alike; a member that equality ignores must not be added here.
std::size_t std::hash<sidebar::Space>::operator()(const sidebar::Space& space) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, space.id);
  sidebar::hashing::add(seed, space.title);
  sidebar::hashing::add(seed, space.icon);
  sidebar::hashing::add(seed, space.color);
  sidebar::hashing::add(seed, space.dark);
  sidebar::hashing::add(seed, space.profile);
  sidebar::hashing::add(seed, space.pinned);
  sidebar::hashing::add(seed, space.today);
  return seed;
}

namespace sidebar {

base::Status readJson(const base::JsonValue& json, Space& space) {
  return readSpaceFields(json.fields(), space).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeSpaceFields(Writer& writer, const Space& space) {
  // These names are the saved format: renaming a required one makes states saved earlier
  // unreadable.
  writer
      .write("id", space.id)
      .write("title", space.title)
      .write("icon", space.icon)
      .write("color", space.color)
      .write("dark", space.dark)
      .write("profile", space.profile)
      .write("pinned", space.pinned)
      .write("today", space.today)
      ;
}

}  // namespace

nlohmann::json writeJson(const Space& space) {
  base::JsonFieldWriter writer;
  writeSpaceFields(writer, space);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const Space& space) {
  base::JsonStreamFields writer(out);
  writeSpaceFields(writer, space);
  // Comes after the last field; the tree form takes its result from json() instead.
  writer.end();
}

}  // namespace sidebar
