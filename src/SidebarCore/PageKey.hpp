#pragma once

// Page keys: the name a browser reports a page by, which is the id of the
// sidebar tab it shows. Keys come from outside the application (the
// extension, the Safari driver), so they are checked before they can enter
// the layout, the live set or the saved state.

#include <cstddef>
#include <string_view>

namespace sidebar {

inline constexpr std::size_t maxPageKeyLength = 128;

// Whether `key` is 1 to 128 printable ASCII characters (space to tilde).
bool isPageKey(std::string_view key);

}  // namespace sidebar
