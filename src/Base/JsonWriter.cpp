#include "Base/JsonWriter.hpp"

#include <cmath>
#include <exception>

#include "Base/JsonPath.hpp"

namespace base {

nlohmann::json writeJson(const std::string& text) { return nlohmann::json(text); }
nlohmann::json writeJson(std::string_view text) { return nlohmann::json(std::string(text)); }
nlohmann::json writeJson(const char* text) { return nlohmann::json(std::string(text)); }
nlohmann::json writeJson(double number) { return nlohmann::json(number); }
nlohmann::json writeJson(Date date) { return nlohmann::json(date.sinceReference); }

void writeJson(JsonStream& out, std::string_view text) { out.value(text); }
void writeJson(JsonStream& out, double number) { out.value(number); }
void writeJson(JsonStream& out, Date date) { out.value(date.sinceReference); }

namespace {

// Finds the first number that is not finite, depth first, and leaves its path
// in `path`; `path` holds the way down to `json` on entry and is restored on
// the way back up when nothing is found.
bool findNonFinite(const nlohmann::json& json, std::string& path) {
  if (json.is_number_float()) return !std::isfinite(json.get<double>());
  const std::size_t length = path.size();
  if (json.is_array()) {
    std::size_t index = 0;
    for (const nlohmann::json& element : json) {
      appendJsonPathIndex(path, index++);
      if (findNonFinite(element, path)) return true;
      path.resize(length);
    }
  } else if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      appendJsonPathKey(path, key);
      if (findNonFinite(value, path)) return true;
      path.resize(length);
    }
  }
  return false;
}

}  // namespace

Result<std::string> dumpJson(const nlohmann::json& json, JsonStyle style) {
  std::string path;
  if (findNonFinite(json, path)) {
    std::string message = "a number that is not finite has no JSON form";
    return Result<std::string>::failure(path.empty() ? message : path + ": " + message);
  }
  try {
    return json.dump(style == JsonStyle::pretty ? 2 : -1, ' ', /*ensure_ascii=*/false,
                     nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& error) {
    return Result<std::string>::failure(std::string("cannot write JSON: ") + error.what());
  }
}

}  // namespace base
