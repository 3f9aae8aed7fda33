/*
 * Copies the JSON entries that `into` lacks, then sets the flag.
 */
#include "SidebarCore/DefaultsMigration.hpp"

namespace sidebar::DefaultsMigration {

void run(const std::optional<nlohmann::json>& from, base::Defaults& into) {
  if (into.boolValue(flagKey) == true) return;
  if (from && from->is_object()) {
    for (const auto& [key, value] : from->items()) {
      if (!into.contains(key)) into.set(key, value);
    }
  }
  // Set even when `from` is absent, so a domain that appears later is not copied.
  into.set(flagKey, true);
}

}  // namespace sidebar::DefaultsMigration
