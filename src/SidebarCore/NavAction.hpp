#pragma once

// A navigation step in a browser window: back, forward or reload.

#include <optional>
#include <string_view>

namespace sidebar {

enum class NavAction { back, forward, reload };

// "back", "forward", "reload".
std::string_view rawValue(NavAction action);
// The action with that string value, compared exactly; absent otherwise.
std::optional<NavAction> navActionFromRawValue(std::string_view text);

}  // namespace sidebar
