#include "Quorvel/Files/RelativeDate.hpp"

#include <array>
#include <cmath>

namespace app::RelativeDate {

namespace {

struct Unit {
  const char* name;
  double seconds;
  // The named form for one unit back and ahead; none for units below a day.
  const char* last;
  const char* next;
};

constexpr double kMinute = 60;
constexpr double kHour = 60 * kMinute;
constexpr double kDay = 24 * kHour;

// Largest first; a date is told in the largest unit it reaches.
constexpr std::array<Unit, 7> kUnits = {{
    {"year", 365 * kDay, "last year", "next year"},
    {"month", 30 * kDay, "last month", "next month"},
    {"week", 7 * kDay, "last week", "next week"},
    {"day", kDay, "yesterday", "tomorrow"},
    {"hour", kHour, nullptr, nullptr},
    {"minute", kMinute, nullptr, nullptr},
    {"second", 1, nullptr, nullptr},
}};

}  // namespace

std::string named(base::Date date, base::Date now) {
  const double delta = date.secondsSince(now);
  const double span = std::fabs(delta);
  if (!std::isfinite(span) || span < 1) return "now";
  const bool past = delta < 0;
  for (const Unit& unit : kUnits) {
    if (span < unit.seconds) continue;
    const double count = std::floor(span / unit.seconds);
    if (count == 1 && unit.last != nullptr) return past ? unit.last : unit.next;
    std::string amount = std::to_string(static_cast<long long>(count)) + " " + unit.name;
    if (count != 1) amount += "s";
    return past ? amount + " ago" : "in " + amount;
  }
  return "now";
}

}  // namespace app::RelativeDate
