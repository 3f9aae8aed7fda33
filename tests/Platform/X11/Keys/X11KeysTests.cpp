// What key an X key press names: chords with Shift are matched by the key
// pressed, whatever symbol the layout's Shift makes of it.

#include <gtest/gtest.h>

#include "Platform/X11/X11Keys.hpp"
#include "Platform/X11/Xlib.hpp"

namespace platform::x11 {
namespace {

TEST(KeyForPress, AShiftedMarkNamesTheKeyItIsTypedOnInTheUSAndGermanLayouts) {
  struct Case {
    const char* layout;
    const char* pressed;
    unsigned long typed;      // the symbol the press typed, Shift applied
    unsigned long unshifted;  // what the same key types without Shift
    Key key;
  };
  const Case cases[] = {
      // US: Shift turns each mark key into another mark that names no key.
      {"us", "Shift+=", XK_plus, XK_equal, Key::equal},
      {"us", "Shift+-", XK_underscore, XK_minus, Key::minus},
      {"us", "Shift+,", XK_less, XK_comma, Key::comma},
      {"us", "Shift+.", XK_greater, XK_period, Key::period},
      {"us", "Shift+/", XK_question, XK_slash, Key::slash},
      {"us", "Shift+;", XK_colon, XK_semicolon, Key::semicolon},
      {"us", "Shift+'", XK_quotedbl, XK_apostrophe, Key::quote},
      {"us", "Shift+[", XK_braceleft, XK_bracketleft, Key::leftBracket},
      {"us", "Shift+]", XK_braceright, XK_bracketright, Key::rightBracket},
      {"us", "Shift+\\", XK_bar, XK_backslash, Key::backslash},
      {"us", "Shift+`", XK_asciitilde, XK_grave, Key::grave},
      {"us", "Shift+1", XK_exclam, XK_1, Key::digit1},
      {"us", "Shift+9", XK_parenleft, XK_9, Key::digit9},
      {"us", "Shift+A", XK_A, XK_a, Key::a},
      // German: "=" is Shift+0 and stays "="; "-" and "." are mark keys of
      // their own; "+" has a key of its own whose Shift gives "*".
      {"de", "Shift+0", XK_equal, XK_0, Key::equal},
      {"de", "Shift+-", XK_underscore, XK_minus, Key::minus},
      {"de", "Shift+.", XK_colon, XK_period, Key::period},
      {"de", "Shift+,", XK_semicolon, XK_comma, Key::semicolon},
      {"de", "Shift+7", XK_slash, XK_7, Key::slash},
      {"de", "Shift++", XK_asterisk, XK_plus, Key::unknown},
      {"de", "Shift+ß", XK_question, XK_ssharp, Key::unknown},
      {"de", "Shift+Ü", XK_Udiaeresis, XK_udiaeresis, Key::unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyForPress(c.typed, c.unshifted, true), c.key) << c.layout << " " << c.pressed;
  }
}

TEST(KeyForPress, WithoutShiftOnlyTheTypedSymbolCounts) {
  EXPECT_EQ(keyForPress(XK_equal, XK_equal, false), Key::equal);
  // A symbol of no key of ours, unshifted, names none.
  EXPECT_EQ(keyForPress(XK_plus, XK_plus, false), Key::unknown);
  EXPECT_EQ(keyForPress(XK_plus, XK_equal, false), Key::unknown);
  EXPECT_EQ(keyForPress(XK_Return, XK_Return, false), Key::returnKey);
}

}  // namespace
}  // namespace platform::x11
