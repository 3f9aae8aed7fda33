#pragma once

// The one-time copy of preferences from the defaults domain of the earlier
// development build into ours. Every key we lack is copied; a key we already
// hold keeps its value. The flag "migratedFromPennaroy" in our defaults makes
// later runs do nothing.
//
//   DefaultsMigration::run(defaults.persistentDomain(DefaultsMigration::oldDomain), defaults);

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Base/Defaults.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace sidebar {

namespace DefaultsMigration {

inline constexpr std::string_view oldDomain = "dev.drennick.dev";
inline constexpr std::string_view flagKey = preference::migratedFromPennaroy;

// `from` is the old domain's contents (a JSON object of key to value; absent,
// or anything but an object, counts as empty).
void run(const std::optional<nlohmann::json>& from, base::Defaults& into);

}  // namespace DefaultsMigration

}  // namespace sidebar
