#pragma once

// The thin scroll thumb of a Space's list: a 3-point capsule at the list's
// trailing edge whose height shows how much of the list is visible and
// whose place shows how far it is scrolled. It draws nothing when the whole
// list is visible or nothing of it is.

#include <iosfwd>
#include <optional>

#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "UI/Views.hpp"

namespace app {

struct ThinScrollbar {
  ScrollMetrics metrics;
  ui::Color color;

  static constexpr double width = 3;
  static constexpr double inset = 3;  // from the trailing edge
  static constexpr double minHeight = 28;
  static constexpr double opacity = 0.35;

  // The thumb's height and its distance from the top of the visible area.
  struct Thumb {
    double height = 0;
    double top = 0;
    bool operator==(const Thumb&) const = default;
  };

  // None when content ≤ visible or visible ≤ 0. The height is
  // visible² / content but at least 28 points, and never more than the
  // visible height, so the thumb stays inside its track; an offset past
  // either end (elastic overscroll) pins it there.
  static std::optional<Thumb> thumb(const ScrollMetrics& metrics);

  ui::View body(ui::Ctx& ctx) const;
};

std::ostream& operator<<(std::ostream& out, const ThinScrollbar::Thumb& thumb);

}  // namespace app
