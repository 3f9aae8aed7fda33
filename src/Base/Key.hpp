#pragma once

// Keys and modifiers free of any window system's numbering: the view layer
// reads them in key events and key equivalents, the platform layer maps them
// to keysyms and hot keys. One definition, so the two meet without
// translation.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace base {

enum class Key : std::uint8_t {
  unknown,
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
  equal, minus, comma, period, slash, semicolon, quote, backslash, grave,
  leftBracket, rightBracket,
  space, returnKey, tab, escape, backspace, forwardDelete,
  left, right, up, down, home, end, pageUp, pageDown,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// The name a person reads for the key ("S", "1", "←", "F10", "Space").
std::string keyName(Key key);

// The digit key for 0 ... 9; unknown outside that range.
Key digitKey(int digit);

// A set of modifier keys. Compared and combined as a value; no conversion to
// or from a bare integer.
class Modifiers {
 public:
  static constexpr Modifiers none() { return Modifiers(0); }
  static constexpr Modifiers shift() { return Modifiers(1); }
  static constexpr Modifiers control() { return Modifiers(2); }
  static constexpr Modifiers alt() { return Modifiers(4); }
  static constexpr Modifiers super() { return Modifiers(8); }

  constexpr Modifiers() = default;
  constexpr Modifiers operator|(Modifiers other) const { return Modifiers(bits_ | other.bits_); }
  constexpr Modifiers operator&(Modifiers other) const { return Modifiers(bits_ & other.bits_); }
  constexpr Modifiers without(Modifiers other) const { return Modifiers(bits_ & ~other.bits_); }
  constexpr bool contains(Modifiers other) const { return (bits_ & other.bits_) == other.bits_; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const Modifiers&) const = default;

 private:
  constexpr explicit Modifiers(unsigned bits) : bits_(bits) {}
  unsigned bits_ = 0;
};

// A key with the modifiers held: what a hot key or a shortcut is made of.
struct KeyChord {
  Key key = Key::unknown;
  Modifiers modifiers;
  bool operator==(const KeyChord&) const = default;
};

// The keys of a chord as a person presses them, modifiers first, in one
// order everywhere: "Ctrl", "Alt", "Super", "Shift", then the key's name
// ({"Ctrl", "Shift", "L"}). Key caps draw one each.
std::vector<std::string> keyNames(const KeyChord& chord);

// "Ctrl+Alt+Super+S": the chord's key names joined by "+", the one way a
// chord is written in menus, tooltips, settings, the tour and messages.
std::string describe(const KeyChord& chord);

std::ostream& operator<<(std::ostream& out, Key key);
std::ostream& operator<<(std::ostream& out, const KeyChord& chord);

}  // namespace base
