#include "SidebarCore/PageKey.hpp"

#include <algorithm>

namespace sidebar {

bool isPageKey(std::string_view key) {
  if (key.empty() || key.size() > maxPageKeyLength) return false;
  return std::ranges::all_of(key, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace sidebar
