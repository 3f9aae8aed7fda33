/*
 * Turns keys and chords into the text people read, and a number into its digit key. Chord text is
 * built from the modifier names followed by keyName, which computes letters, digits and function
 * keys from their place in the enum and looks the others up in a table. Both stream operators
 * print that same text.
 */
#include "Base/Key.hpp"

#include <array>
#include <ostream>

namespace base {

namespace {

struct Named {
  Key key;
  const char* name;
};

constexpr std::array names{
    Named{Key::equal, "="},        Named{Key::minus, "-"},       Named{Key::comma, ","},
    Named{Key::period, "."},       Named{Key::slash, "/"},       Named{Key::semicolon, ";"},
    Named{Key::quote, "'"},        Named{Key::backslash, "\\"},  Named{Key::grave, "`"},
    Named{Key::leftBracket, "["},  Named{Key::rightBracket, "]"}, Named{Key::space, "Space"},
    Named{Key::returnKey, "Return"}, Named{Key::tab, "Tab"},     Named{Key::escape, "Escape"},
    Named{Key::backspace, "Backspace"}, Named{Key::forwardDelete, "Delete"},
    Named{Key::left, "←"},         Named{Key::right, "→"},       Named{Key::up, "↑"},
    Named{Key::down, "↓"},         Named{Key::home, "Home"},     Named{Key::end, "End"},
    Named{Key::pageUp, "Page Up"}, Named{Key::pageDown, "Page Down"},
};

}  // namespace

std::string keyName(Key key) {
  auto value = static_cast<int>(key);
  // Relies on a to z being consecutive in Key: c is 3 and a is 1, so 'A' + 3 - 1 gives 'C'.
  if (key >= Key::a && key <= Key::z) {
    return std::string(1, static_cast<char>('A' + value - static_cast<int>(Key::a)));
  }
  if (key >= Key::digit0 && key <= Key::digit9) {
    return std::string(1, static_cast<char>('0' + value - static_cast<int>(Key::digit0)));
  }
  // f1 has offset 0, hence the + 1: f10 has offset 9 and reads "F10".
  if (key >= Key::f1 && key <= Key::f12) {
    return "F" + std::to_string(value - static_cast<int>(Key::f1) + 1);
  }
  for (const auto& named : names) {
    if (named.key == key) return named.name;
  }
  // Key::unknown ends here, so Ctrl with no key set is described as "Ctrl+?".
  return "?";
}

Key digitKey(int digit) {
  // Checked before the cast, since 10 would otherwise land on Key::equal, the enumerator after
  // digit9.
  if (digit < 0 || digit > 9) return Key::unknown;
  return static_cast<Key>(static_cast<int>(Key::digit0) + digit);
}

std::vector<std::string> keyNames(const KeyChord& chord) {
  std::vector<std::string> names;
  if (chord.modifiers.contains(Modifiers::control())) names.emplace_back("Ctrl");
  if (chord.modifiers.contains(Modifiers::alt())) names.emplace_back("Alt");
  if (chord.modifiers.contains(Modifiers::super())) names.emplace_back("Super");
  if (chord.modifiers.contains(Modifiers::shift())) names.emplace_back("Shift");
  names.push_back(keyName(chord.key));
  return names;
}

std::string describe(const KeyChord& chord) {
  std::string text;
  for (const std::string& name : keyNames(chord)) {
    if (!text.empty()) text += '+';
    text += name;
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, Key key) { return out << keyName(key); }
std::ostream& operator<<(std::ostream& out, const KeyChord& chord) { return out << describe(chord); }

}  // namespace base
