#pragma once

// The row of Spaces in the sidebar's bottom bar, between the Library button
// and the "New" button: one item per Space of the current Space's profile,
// its icon when the slot is wide enough and a dot otherwise. The current
// Space's item is drawn in the text colour; a click selects a Space, a right
// click opens its Space menu and tabs dropped on an item go to the top of
// that Space's Today list (a dragged row's preview stands clear of the item
// the pointer is over, so that it stays in sight). When the items do not fit, the strip scrolls,
// fades out at both ends and keeps the current Space's item centred.

#include <optional>
#include <string>
#include <vector>

#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Views.hpp"

namespace app {

struct SpaceStrip {
  sidebar::SidebarState* state = nullptr;
  Theme theme;
  // Owned by the view showing the strip; the Space menu writes a Space index.
  ui::Binding<std::optional<int>> confirmDelete;
  ui::Binding<std::optional<int>> pickIcon;

  static constexpr double height = 34;
  // Slots are whole points within these limits.
  static constexpr double minSlot = 14;
  static constexpr double maxSlot = 34;
  // The narrowest slot that shows a Space's icon rather than a dot.
  static constexpr double iconSlot = 26;
  static constexpr double iconSize = 13;
  static constexpr double currentDot = 7;
  static constexpr double otherDot = 5;
  // The other Spaces' items are drawn in the muted colour at this opacity.
  static constexpr double otherOpacity = 0.55;
  // An overflowing strip fades out over this share of its width at each end.
  static constexpr double fadeLength = 0.08;
  static constexpr double revealDuration = 0.2;
  // The width assumed until the strip has been measured: the sidebar's less
  // the Library and "New" buttons with their insets (32 + 8 each) and the
  // strip's own 4 points on each side.
  static constexpr double initialWidth = sidebar::SidebarWindows::sidebarWidth - 2 * (32 + 8) - 2 * 4;

  // One Space of the strip.
  struct Item {
    int index = 0;  // in the layout's Spaces
    std::string id;
    std::string title;
    std::optional<std::string> icon;
    bool operator==(const Item&) const = default;
  };
  // The visible Spaces in order; indices that name no Space are skipped.
  static std::vector<Item> items(const sidebar::SidebarState& state);
  // floor(width / max(count, 1)), then kept within minSlot ... maxSlot.
  static double slotWidth(int count, double width);
  // Whether `count` slots are wider than `width`.
  static bool overflows(int count, double width);
  // The mask over the scroll view: clear at both ends when the items
  // overflow, opaque throughout otherwise.
  static ui::LinearGradient fadeMask(bool overflow);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
