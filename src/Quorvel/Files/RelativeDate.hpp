#pragma once

// A date told relative to now, with named days and whole unit names: "now",
// "5 minutes ago", "yesterday", "last week", "in 2 hours", "tomorrow".

#include <string>

#include "Base/Clock.hpp"

namespace app::RelativeDate {

std::string named(base::Date date, base::Date now);

}  // namespace app::RelativeDate
