#pragma once

// The pager of a sidebar window: the current Space's page and, while a swipe
// is under way, the page it leads to beside it, both moved by the state's
// swipe offset. The next Space comes in from the right (negative offsets),
// the previous one from the left; past the last or first Space of the
// current profile an EdgePage comes in instead. Each page is identified by
// its Space's id, so a neighbour keeps its view state (its scroll position)
// when it becomes current. Only the current page takes the pointer, and it
// is hidden while the swipe is leaving it. What lies outside the pager's
// bounds is clipped. The gesture is the controller's; the pager only follows
// `swipeOffset` and `swipeLeaving`, without animation of its own.
//
//   SwipePages{&state, [&](int index) { return page(index); }}

#include <functional>
#include <optional>

#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "UI/Views.hpp"

namespace app {

struct SwipePages {
  sidebar::SidebarState* state = nullptr;
  std::function<ui::View(int index)> page;  // the page of the Space at `index`

  // A page, the edge page and a whole swipe are as wide as the sidebar.
  static constexpr double pageWidth = sidebar::SidebarWindows::sidebarWidth;

  // Where a page other than the current one stands for a swipe `offset`
  // points along: beside the current page, on the side the swipe comes from.
  static double besideOffset(double offset);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
