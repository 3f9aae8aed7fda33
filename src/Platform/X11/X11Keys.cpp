/*
 * Translates between Key values, X keysyms, modifier masks and typed text, without keeping any
 * state. Letters, digits and function keys are converted by arithmetic on contiguous ranges, and
 * the remaining keys go through one table searched in both directions. A key press uses
 * keyForPress() for the key it names and textFor() for the characters it types; the two are
 * independent, so a keysym may give text but no key.
 */
#include "Platform/X11/X11Keys.hpp"

#include "Platform/X11/Xlib.hpp"


#include <array>

namespace platform::x11 {

namespace {

struct Pair {
  Key key;
  unsigned long keysym;
};

// Each key and each keysym stands here once, so a lookup in either direction has a single answer.
constexpr std::array others{
    Pair{Key::equal, XK_equal},          Pair{Key::minus, XK_minus},
    Pair{Key::comma, XK_comma},          Pair{Key::period, XK_period},
    Pair{Key::slash, XK_slash},          Pair{Key::semicolon, XK_semicolon},
    Pair{Key::quote, XK_apostrophe},     Pair{Key::backslash, XK_backslash},
    Pair{Key::grave, XK_grave},          Pair{Key::leftBracket, XK_bracketleft},
    Pair{Key::rightBracket, XK_bracketright}, Pair{Key::space, XK_space},
    Pair{Key::returnKey, XK_Return},     Pair{Key::tab, XK_Tab},
    Pair{Key::escape, XK_Escape},        Pair{Key::backspace, XK_BackSpace},
    Pair{Key::forwardDelete, XK_Delete}, Pair{Key::left, XK_Left},
    Pair{Key::right, XK_Right},          Pair{Key::up, XK_Up},
    Pair{Key::down, XK_Down},            Pair{Key::home, XK_Home},
    Pair{Key::end, XK_End},              Pair{Key::pageUp, XK_Page_Up},
    Pair{Key::pageDown, XK_Page_Down},
};

int offset(Key key, Key first) { return static_cast<int>(key) - static_cast<int>(first); }

// Expects a code point up to 0x10ffff that is not a surrogate, which textFor() checks first. The
// lead byte gives the length and each later byte carries six bits: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// The ranges rely on Key listing a to z, digit0 to digit9 and f1 to f12 in unbroken order, as X
// does its keysyms. Key::c is 2 past Key::a, which gives XK_a + 2, or XK_c.
unsigned long keysymFor(Key key) {
  if (key >= Key::a && key <= Key::z) return XK_a + static_cast<unsigned long>(offset(key, Key::a));
  if (key >= Key::digit0 && key <= Key::digit9) return XK_0 + static_cast<unsigned long>(offset(key, Key::digit0));
  if (key >= Key::f1 && key <= Key::f12) return XK_F1 + static_cast<unsigned long>(offset(key, Key::f1));
  for (const auto& pair : others) {
    if (pair.key == key) return pair.keysym;
  }
  return 0;
}

Key keyFor(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<Key>(static_cast<int>(Key::a) + static_cast<int>(keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<Key>(static_cast<int>(Key::a) + static_cast<int>(keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return digitKey(static_cast<int>(keysym - XK_0));
  if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<Key>(static_cast<int>(Key::f1) + static_cast<int>(keysym - XK_F1));
  // Keypad Enter and the keysym that Shift+Tab commonly produces are aliases. They work in this
  // direction only: keysymFor() gives XK_Return and XK_Tab.
  if (keysym == XK_KP_Enter) return Key::returnKey;
  if (keysym == XK_ISO_Left_Tab) return Key::tab;
  for (const auto& pair : others) {
    if (pair.keysym == keysym) return pair.key;
  }
  return Key::unknown;
}

Key keyForPress(unsigned long keysym, unsigned long unshifted, bool shift) {
  const Key typed = keyFor(keysym);
  // The typed symbol wins if it names a key. Otherwise Shift+1 giving exclam falls back to XK_1
  // and so to the 1 key; without Shift, an unknown symbol stays unknown.
  if (typed != Key::unknown || !shift) return typed;
  return keyFor(unshifted);
}

unsigned int modifierMask(Modifiers modifiers) {
  unsigned int mask = 0;
  if (modifiers.contains(Modifiers::shift())) mask |= ShiftMask;
  if (modifiers.contains(Modifiers::control())) mask |= ControlMask;
  if (modifiers.contains(Modifiers::alt())) mask |= Mod1Mask;
  if (modifiers.contains(Modifiers::super())) mask |= Mod4Mask;
  return mask;
}

// Other bits, such as Caps Lock, pointer buttons and the layout group, are dropped, so Shift with
// Caps Lock on gives the same modifiers as Shift alone.
Modifiers modifiersFrom(unsigned int state) {
  Modifiers modifiers;
  if (state & ShiftMask) modifiers = modifiers | Modifiers::shift();
  if (state & ControlMask) modifiers = modifiers | Modifiers::control();
  if (state & Mod1Mask) modifiers = modifiers | Modifiers::alt();
  if (state & Mod4Mask) modifiers = modifiers | Modifiers::super();
  return modifiers;
}

// Keysyms outside the three ranges, such as XK_Return at 0xff0d, leave the code point at 0 and
// type nothing. The Unicode keysym 0x010020AC gives 0x20AC, whose UTF-8 is E2 82 AC.
std::string textFor(unsigned long keysym) {
  unsigned long codepoint = 0;
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
    codepoint = keysym;  // Latin-1 keysyms are their own code points
  } else if ((keysym & 0xff000000) == 0x01000000) {
    codepoint = keysym & 0x00ffffff;  // the Unicode keysym range
  } else if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    codepoint = '0' + (keysym - XK_KP_0);
  }
  // The 24 bits of a Unicode keysym can exceed the last code point or hit a surrogate, and neither
  // has a valid UTF-8 form.
  if (codepoint == 0 || codepoint > 0x10ffff || (codepoint >= 0xd800 && codepoint <= 0xdfff)) return {};
  std::string text;
  appendUtf8(text, codepoint);
  return text;
}

}  // namespace platform::x11
