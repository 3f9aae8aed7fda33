#pragma once

// One screen as the controller sees it, and the test screen list that test
// mode may give in SIDEBAR_SCREENS instead of the real screens:
//
//   SIDEBAR_SCREENS="1:0,0,1440,900;2:1440,0,1920,1080"
//
// Entries are separated by ";" (empty entries are skipped); each is
// id:x,y,width,height, an unsigned 32-bit id (a leading "+" is accepted) and
// four decimal numbers (items that are not numbers are dropped; exactly four
// must remain). The visible frame is the frame made non-negative with its top
// 25 points left out (never below a height of 0). An entry that breaks a rule
// is skipped, and so is one whose numbers are not finite or beyond a million
// points, so that no later conversion or log line meets an infinity.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"

namespace app {

struct Display {
  std::uint32_t id = 0;
  base::Rect frame;         // the whole screen, model coordinates
  base::Rect visibleFrame;  // less the bars and docks
  bool operator==(const Display&) const = default;

  // The height the test screen list leaves out at a screen's top.
  static constexpr double testMenuBar = 25;
  // The largest coordinate a test screen may have.
  static constexpr double testLimit = 1'000'000;

  // The screens of a SIDEBAR_SCREENS value, in order.
  static std::vector<Display> parseList(std::string_view text);
  // One entry of it; nothing when the entry breaks a rule.
  static std::optional<Display> parseEntry(std::string_view entry);
};

std::ostream& operator<<(std::ostream& out, const Display& display);

}  // namespace app
