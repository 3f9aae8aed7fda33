/*
 * Hashes a colour and carries it to and from JSON. The tree and stream writers share one template,
 * so both give the same three members in the same order.
 */
#include "SidebarCore/RGB.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"
#include "SidebarCore/SavedFields.hpp"

// Uses the stored channel values as they are, with no rounding, so colours that differ slightly
// are hashed from different input.
std::size_t std::hash<sidebar::RGB>::operator()(const sidebar::RGB& color) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, color.r);
  sidebar::hashing::add(seed, color.g);
  sidebar::hashing::add(seed, color.b);
  return seed;
}

namespace sidebar {

base::Status readJson(const base::JsonValue& json, RGB& color) {
  return readRGBFields(json.fields(), color).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeRGBFields(Writer& writer, const RGB& color) {
  writer.write("r", color.r).write("g", color.g).write("b", color.b);
}

}  // namespace

nlohmann::json writeJson(const RGB& color) {
  base::JsonFieldWriter writer;
  writeRGBFields(writer, color);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const RGB& color) {
  base::JsonStreamFields writer(out);
  writeRGBFields(writer, color);
  // Comes after the last field; nothing may be written through `writer` afterwards.
  writer.end();
}

}  // namespace sidebar
