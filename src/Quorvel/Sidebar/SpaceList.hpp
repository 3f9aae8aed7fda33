#pragma once

// The scrollable body of one Space page: the Space's pinned rows, the Today
// divider, the Today rows, a "New Tab" row and an invisible end marker, all
// 1 point apart. During a swipe two lists exist at once; only the current
// one feeds the window's scroll model (and shows the scroll chrome, when
// `chrome` allows), the neighbour never touches it.
//
// Every list remembers how far its Space was scrolled, by Space id, for the
// life of the process, and the next list of that Space (after a switch of
// Spaces, a swipe, or in a window opened later) scrolls back there once, at
// its first geometry that has content. An offset of 0 is remembered but not
// restored: a list starts at the top anyway. A list whose Space is gone (just
// deleted, say) shows the divider and "New Tab" only, and neither saves nor
// restores anything.
//
// Selecting a tab of the current Space scrolls its row to the middle of the
// list; a row that is not shown (inside a collapsed folder) scrolls nothing.
//
//   SpaceList{.state = &state, .index = i, .current = i == state.spaceIndex(),
//             .theme = Theme::of(state.spaceAt(i)), .scroll = &scroll, .chrome = !stackShown}

#include <string>
#include <unordered_map>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct SpaceList {
  sidebar::SidebarState* state = nullptr;
  int index = 0;         // of the Space in the layout's Spaces
  bool current = false;  // the page of the current Space
  Theme theme;           // of this Space
  ScrollModel* scroll = nullptr;  // the view's, fed only by the current list
  bool chrome = true;    // may show the scroll chrome

  static constexpr double spacing = 1;      // between rows
  static constexpr double topInset = 3;
  static constexpr double revealDuration = 0.3;  // scrolling the selected row into view
  static constexpr double jumpDuration = 0.35;   // scrolling to the end
  static inline const std::string newTabId = "newtab";
  static inline const std::string endId = "end";

  // Where each Space's list was last left, by Space id: shared by every list
  // of every window for the life of the process, never pruned, never
  // stored. Main thread only.
  static std::unordered_map<std::string, double>& savedOffset();
  // Forgets every remembered offset, as at the start of the process (for tests).
  static void forgetSavedOffsets();

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
