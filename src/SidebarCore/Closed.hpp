#pragma once

// One entry of the archive of closed tabs (SidebarState::Closed).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/Node.hpp"

namespace sidebar {

// Where a closed tab stood in its Space's today list just before it left:
// the index of the list's first node that was the tab or held it (a split).
// Restoring puts the tab back at that index, and it is all a restore reads of
// that list, so it is all an entry keeps: a copy of the whole list made every
// closing cost the list's length, and the saved archive grow with the square
// of it when a long list was cleared.
struct TodayBefore {
  std::size_t position = 0;

  // The place of the tab in the whole list as it was (0 when no node of it
  // is the tab or holds it).
  static TodayBefore of(std::span<const Node> list, std::string_view tabId);

  bool operator==(const TodayBefore&) const = default;
};

struct Closed {
  // The closed tab as it was.
  Node tab;
  // Index of the Space it belonged to.
  int spaceIndex = 0;
  // Where it stood in that Space's today list, to put it back in place.
  std::optional<TodayBefore> todayBefore;
  // When it was closed. An entry read from a file without one stays without.
  std::optional<base::Date> closedAt;

  bool operator==(const Closed&) const = default;
};

// JSON: "tab" and "spaceIndex" (required), "todayPosition" (the place in
// today, a whole number) and "closedAt" (seconds since 2001-01-01 UTC), both
// optional. Files written before the place was kept alone carry the whole
// list as "todayBefore" (an array of nodes); it is read, and the place taken
// from it, when "todayPosition" is missing.
base::Status readJson(const base::JsonValue& json, Closed& entry);
nlohmann::json writeJson(const Closed& entry);
void writeJson(base::JsonStream& out, const Closed& entry);

}  // namespace sidebar
