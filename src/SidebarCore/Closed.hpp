#pragma once

// One entry of the archive of closed tabs (SidebarState::Closed).

#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Base/Clock.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/Node.hpp"

namespace base {
class JsonStream;
class JsonValue;
}  // namespace base

namespace sidebar {

struct Closed {
  // The closed tab as it was.
  Node tab;
  // Index of the Space it belonged to.
  int spaceIndex = 0;
  // That Space's today list before the tab left it, to put it back in place.
  std::optional<std::vector<Node>> todayBefore;
  // When it was closed. An entry read from a file without one stays without.
  std::optional<base::Date> closedAt;

  bool operator==(const Closed&) const = default;
};

// JSON: "tab" and "spaceIndex" (required), "todayBefore" and "closedAt"
// (seconds since 2001-01-01 UTC), both optional.
base::Status readJson(const base::JsonValue& json, Closed& entry);
nlohmann::json writeJson(const Closed& entry);
void writeJson(base::JsonStream& out, const Closed& entry);

}  // namespace sidebar
