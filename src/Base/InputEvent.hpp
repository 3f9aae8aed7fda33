#pragma once

// Input delivered to one of our windows, as plain values free of any window
// system: the platform layer makes them, the view layer takes them. One
// definition, so the two meet without translation.
//
// Positions inside the window (`location`) are in its surface's coordinates:
// origin at the top left of the content, y down, one unit per point (at
// scale 1 a point is a pixel, the same as the buffer the window paints).
// `screenLocation` is in model coordinates (origin at the bottom left of the
// main screen, y up).

#include <cstdint>
#include <string>
#include <variant>

#include "Base/Geometry.hpp"
#include "Base/Key.hpp"

namespace base {

enum class MouseButton : std::uint8_t { none, left, middle, right, back, forward };

// The buttons held down, as a small set.
class MouseButtons {
 public:
  constexpr MouseButtons() = default;
  static MouseButtons of(MouseButton button) {
    MouseButtons set;
    return set.with(button);
  }
  MouseButtons with(MouseButton button) const {
    MouseButtons set = *this;
    if (button != MouseButton::none) set.bits_ |= 1u << static_cast<unsigned>(button);
    return set;
  }
  bool contains(MouseButton button) const {
    return button != MouseButton::none && (bits_ & (1u << static_cast<unsigned>(button))) != 0;
  }
  bool empty() const { return bits_ == 0; }
  bool operator==(const MouseButtons&) const = default;

 private:
  unsigned bits_ = 0;
};

struct PointerEvent {
  // `enter` counts as a move; `leave` means the pointer left the window.
  enum class Kind : std::uint8_t { move, down, up, enter, leave };
  Kind kind = Kind::move;
  Point location;        // window surface coordinates (top left, y down)
  Point screenLocation;  // model coordinates
  MouseButton button = MouseButton::none;  // the button that went down or up
  MouseButtons buttons;                    // held after the event
  Modifiers modifiers;
  int clickCount = 1;  // 2 for the second press of a double click, and so on
  bool operator==(const PointerEvent&) const = default;
};

// A scroll. Deltas follow the content: a positive dx moves the content to the
// right (the view scrolls toward its left edge), a positive dy moves it down
// (toward the top of the document). Precise deltas (a touchpad) are in points;
// a wheel's clicks are in lines (precise false, one line per click).
struct ScrollEvent {
  // The gesture's course for precise scrolling: the first event after a pause
  // begins, later ones change, and an event without deltas ends it once the
  // fingers have rested. Wheel clicks have no phase.
  enum class Phase : std::uint8_t { none, began, changed, ended, cancelled };
  Point location;
  Point screenLocation;
  double dx = 0;
  double dy = 0;
  bool precise = false;
  Phase phase = Phase::none;
  // Inertia the system adds after the fingers lift: precise, without a
  // phase. X11 reports none; a platform that does marks it here.
  bool momentum = false;
  Modifiers modifiers;
  bool operator==(const ScrollEvent&) const = default;
};

struct KeyEvent {
  enum class Kind : std::uint8_t { down, up };
  Kind kind = Kind::down;
  Key key = Key::unknown;
  Modifiers modifiers;
  std::string text;  // what the key types (UTF-8), empty for keys that type nothing
  bool repeat = false;
  bool operator==(const KeyEvent&) const = default;
};

using InputEvent = std::variant<PointerEvent, ScrollEvent, KeyEvent>;

}  // namespace base
