#pragma once

// A Space's theme colour: sRGB components from 0 to 1.

#include <cstddef>
#include <functional>

#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"

namespace sidebar {

struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;

  bool operator==(const RGB&) const = default;
};

// JSON: {"r": number, "g": number, "b": number}, all required.
base::Status readJson(const base::JsonValue& json, RGB& color);
nlohmann::json writeJson(const RGB& color);
void writeJson(base::JsonStream& out, const RGB& color);

}  // namespace sidebar

template <>
struct std::hash<sidebar::RGB> {
  std::size_t operator()(const sidebar::RGB& color) const;
};
