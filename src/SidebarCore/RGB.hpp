#pragma once

// A Space's theme colour: sRGB components from 0 to 1.

#include <cstddef>
#include <functional>

namespace sidebar {

struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;

  bool operator==(const RGB&) const = default;
};

}  // namespace sidebar

template <>
struct std::hash<sidebar::RGB> {
  std::size_t operator()(const sidebar::RGB& color) const;
};
