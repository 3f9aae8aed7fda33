#include "SidebarCore/RGB.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"

std::size_t std::hash<sidebar::RGB>::operator()(const sidebar::RGB& color) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, color.r);
  sidebar::hashing::add(seed, color.g);
  sidebar::hashing::add(seed, color.b);
  return seed;
}

namespace sidebar {

base::Status readJson(const base::JsonValue& json, RGB& color) {
  return json.fields().read("r", color.r).read("g", color.g).read("b", color.b).status();
}

nlohmann::json writeJson(const RGB& color) {
  return base::JsonFieldWriter().write("r", color.r).write("g", color.g).write("b", color.b).json();
}

}  // namespace sidebar
