#pragma once

// Input a host takes: plain values, shaped like the platform layer's own
// (Platform/InputEvent.hpp) so that the window host copies field by field.
// Locations are in the window's coordinates: origin at the top left of the
// content, y down, one unit per point.

#include <cstdint>
#include <string>

#include "Base/Geometry.hpp"
#include "UI/Key.hpp"

namespace ui {

enum class MouseButton : std::uint8_t { none, left, middle, right, back, forward };

struct PointerEvent {
  // `enter` counts as a move; `leave` means the pointer left the window.
  enum class Kind : std::uint8_t { move, down, up, enter, leave };
  Kind kind = Kind::move;
  base::Point location;
  MouseButton button = MouseButton::none;  // the button that went down or up
  Modifiers modifiers;
  int clickCount = 1;  // 2 for the second press of a double click, and so on
  bool operator==(const PointerEvent&) const = default;
};

// A scroll. Deltas follow the content: a positive dy moves the content down
// (toward the top of the document), a positive dx moves it right. Precise
// deltas (a touchpad) are in points; wheel clicks are in lines.
struct ScrollEvent {
  enum class Phase : std::uint8_t { none, began, changed, ended, cancelled };
  base::Point location;
  double dx = 0;
  double dy = 0;
  bool precise = false;
  Phase phase = Phase::none;
  Modifiers modifiers;
  bool operator==(const ScrollEvent&) const = default;
};

struct KeyEvent {
  enum class Kind : std::uint8_t { down, up };
  Kind kind = Kind::down;
  Key key = Key::unknown;
  Modifiers modifiers;
  std::string text;  // what the key types (UTF-8); empty for keys that type nothing
  bool repeat = false;
  bool operator==(const KeyEvent&) const = default;
};

}  // namespace ui
