/*
 * Hashes a profile and carries it to and from JSON. Both writers pass through one template that
 * names the fields, so the tree and the stream form cannot drift apart; reading goes through a
 * separate field reader, which has to agree on the names.
 */
#include "SidebarCore/Profile.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"
#include "SidebarCore/SavedFields.hpp"

// Takes in the same five members that the defaulted == compares, so equal profiles hash alike.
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
  return readProfileFields(json.fields(), profile).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeProfileFields(Writer& writer, const Profile& profile) {
  writer
      .write("key", profile.key)
      .write("name", profile.name)
      .write("browser", profile.browser)
      .write("extensionID", profile.extensionID)
      .write("chromeFolder", profile.chromeFolder)
      ;
}

}  // namespace

nlohmann::json writeJson(const Profile& profile) {
  base::JsonFieldWriter writer;
  // The writer is filled first and then given up as an rvalue, so it is not used again.
  writeProfileFields(writer, profile);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const Profile& profile) {
  base::JsonStreamFields writer(out);
  writeProfileFields(writer, profile);
  writer.end();
}

}  // namespace sidebar
