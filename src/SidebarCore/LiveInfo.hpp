#pragma once

// What a browser last reported of a live tab (SidebarState::LiveInfo).
// Never saved.

#include <optional>
#include <string>

namespace sidebar {

struct LiveInfo {
  std::optional<std::string> url;
  std::optional<std::string> title;

  bool operator==(const LiveInfo&) const = default;
};

}  // namespace sidebar
