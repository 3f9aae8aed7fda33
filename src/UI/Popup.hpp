#pragma once

// What a host asks its window to show outside itself: open menus, popovers,
// alerts and confirmation dialogs, tooltips. The window host opens one popup
// window for each, with a host of its own showing `content` at the content's
// own size, places it at `anchor` (in the coordinates of the window, or of
// the parent popup), and calls `dismiss` when the user dismisses it from
// outside (a click elsewhere). Everything else, choosing an item or pressing
// a button, happens inside the content.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/View.hpp"

namespace ui {

enum class Edge { top, leading, bottom, trailing };

struct Popup {
  enum class Kind { menu, popover, alert, tooltip };

  std::uint64_t id = 0;      // stable while the popup stays open
  Kind kind = Kind::menu;
  std::uint64_t parent = 0;  // the popup whose coordinates `anchor` is in; 0: the window's
  // What the popup hangs from. It stands outside `edge` of the anchor: below
  // it for `bottom`, beside its trailing side for `trailing` (a submenu), and
  // so on; an alert is centred over the anchor (the whole window).
  base::Rect anchor;
  Edge edge = Edge::bottom;
  View content;
  // Modal popups (alerts) take the window's input until they close.
  bool modal = false;
  std::function<void()> dismiss;
};

std::ostream& operator<<(std::ostream& out, Popup::Kind kind);

}  // namespace ui
