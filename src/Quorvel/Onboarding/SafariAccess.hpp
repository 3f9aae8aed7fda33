#pragma once

// The permission to drive Safari. Safari does not exist on this desktop, so
// there is nothing to check or ask: `check` gives no answer and `request`
// neither starts anything nor waits, and answers no.

#include <optional>

namespace app::SafariAccess {

// Whether Safari can be driven on this desktop at all: the one fact that
// leaves its page, card, checklist line and import target out.
inline constexpr bool available = false;

// True when allowed, false when refused, none when undetermined.
inline std::optional<bool> check(bool /*ask*/) { return std::nullopt; }
// True only when the permission is granted.
inline bool request() { return check(true) == true; }

}  // namespace app::SafariAccess
