#pragma once

// What is saved between launches: the shared layout, archive, folded folders
// and last-active times, with one window's Space index and selection.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/Closed.hpp"

namespace sidebar {

struct SavedState {
  // Written as 1; required when reading, never looked at otherwise.
  int version = 1;
  ArcLayout layout;
  std::vector<Closed> archive;
  int spaceIndex = 0;
  std::set<std::string> collapsed;
  std::optional<std::string> selectedTab;
  std::optional<std::map<std::string, base::Date>> lastActive;

  bool operator==(const SavedState&) const = default;
};

// JSON: "version", "layout", "archive", "spaceIndex" and "collapsed" (an
// array) are required; "selectedTab" and "lastActive" (an object of dates)
// are optional.
base::Status readJson(const base::JsonValue& json, SavedState& saved);
nlohmann::json writeJson(const SavedState& saved);
void writeJson(base::JsonStream& out, const SavedState& saved);

// The saved state read straight from its text, with no parsed document in
// between (base::JsonScan): what readJson reads from the same text, or
// nothing when the text is not in the plain form the scan reads (a member it
// does not know, a repeated one, an escaped surrogate, an error of any kind);
// then only readJson can tell what the text holds.
std::optional<SavedState> scanSavedState(std::string_view text, const base::JsonLimits& limits);

}  // namespace sidebar
