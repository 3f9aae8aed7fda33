#pragma once

// What a laid-out node does with input, attached by modifiers (.onHover,
// .onTap, .contextMenu, .onDrag, .onDrop, .onKey). The host finds them on the
// nodes under the pointer; views never call them directly.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UI/Drop.hpp"
#include "UI/Event.hpp"
#include "UI/Menu.hpp"
#include "UI/Popup.hpp"

namespace ui {

struct Handlers {
  struct Tap {
    int count = 1;  // 1: a single click, 2: a double click, ...
    std::function<void()> action;
  };

  // Runs with true when the pointer comes over the node, false when it leaves.
  std::vector<std::function<void(bool)>> hover;
  // Taps by click count; the first one attached (the innermost modifier)
  // wins among those of the same count.
  std::vector<Tap> taps;
  // A push button's look: runs with true when a left press goes down on the
  // node (the node taking the click), with false when the pointer leaves it
  // with the button still down, true again when it comes back, and false at
  // the release or when the press ends otherwise (a drag begins).
  std::function<void(bool)> pressing;
  // Keys not taken by the focused text field; answers whether it took the key.
  std::function<bool(const KeyEvent&)> key;
  // A drag source: runs when a drag begins and answers what it carries.
  std::function<DragPayload()> drag;
  std::optional<DropDelegate> drop;
  // Builds the menu a right click opens, when it opens.
  std::function<Menu()> contextMenu;
  // Builds the menu a press opens below the node (a menu button), when it opens.
  std::function<Menu()> pullDownMenu;
  // A press-and-drag: runs at the press and at every move while the left
  // button stays down, with the pointer in the node's own coordinates and
  // the node's size.
  std::function<void(base::Point, base::Size)> pressDrag;

  // A popover or an alert presented from the node while the view says so;
  // the host anchors it to the node's frame.
  struct PopupSpec {
    Popup::Kind kind = Popup::Kind::popover;
    Edge edge = Edge::bottom;
    View content;
    bool modal = false;
    std::function<bool(const KeyEvent&)> key;
    std::function<void()> dismiss;
  };
  std::vector<PopupSpec> popups;

  const Tap* tap(int count) const {
    for (const Tap& t : taps) {
      if (t.count == count) return &t;
    }
    return nullptr;
  }
};

}  // namespace ui
