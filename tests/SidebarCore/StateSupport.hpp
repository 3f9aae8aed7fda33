#pragma once

// Checks on a whole sidebar state for model tests: the layout as one line of
// text, and a snapshot of everything an operation may change, so that a test
// can say "nothing changed" in one comparison.

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SidebarCore/SidebarState.hpp"

namespace sidebar::testing {

// The whole layout as compact text: each profile's favorites, then each
// Space's pinned and today lists (see `shape`):
// "Default{f1, f2} A{p, F[q] | a, S[b, c]} B{ | d}".
std::string layoutShape(const ArcLayout& layout);

// What the shared data and one state hold, hooks aside.
struct Snapshot {
  ArcLayout layout;
  std::vector<Closed> archive;
  std::set<std::string> collapsed;
  std::set<std::string> live;
  std::map<std::string, LiveInfo> liveInfo;
  std::map<std::string, base::Date> lastActive;
  std::vector<SidebarData::UndoStep> layoutUndo;
  int spaceIndex = 0;
  std::optional<std::string> selectedTab;
  std::optional<std::string> lastSplit;
  bool ourWindowFocused = false;

  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const SidebarState& state);

// Names the fields that differ, for failure messages.
std::ostream& operator<<(std::ostream& out, const Snapshot& snapshot);

}  // namespace sidebar::testing
