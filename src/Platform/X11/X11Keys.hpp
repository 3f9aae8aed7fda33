#pragma once

// Keys and modifiers between the application's names and X11's keysyms and
// modifier masks.

#include <string>

#include "Platform/Key.hpp"

namespace platform::x11 {

// The keysym of a key (0 for Key::unknown).
unsigned long keysymFor(Key key);
// The key of a keysym; letters in either case give the same key.
Key keyFor(unsigned long keysym);
// The key a press names, for chords: the key of the symbol it typed
// (`keysym`); with Shift held and a symbol that names none of our keys (a
// shifted mark: `plus`, `underscore`, `exclam`), the key of what the same
// key types without Shift (`unshifted`). Ctrl+Shift+= is then the = key
// with Shift on a layout whose Shift makes it "+", and stays the "=" a
// layout types with Shift on another key.
Key keyForPress(unsigned long keysym, unsigned long unshifted, bool shift);
// X modifier state (ShiftMask, ControlMask, Mod1Mask = Alt, Mod4Mask = Super).
unsigned int modifierMask(Modifiers modifiers);
Modifiers modifiersFrom(unsigned int state);
// What a keysym types, as UTF-8; empty for keys that type nothing.
std::string textFor(unsigned long keysym);

}  // namespace platform::x11
