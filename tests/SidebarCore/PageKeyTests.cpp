/*
 * Checks which strings PageKey::from accepts as a key: 1 to 128 characters, counted as characters
 * and not as bytes, with no control characters.
 */
#include "SidebarCore/PageKey.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sidebar {
namespace {

// Repeats a unit of one or more bytes, so 128 copies of a two-byte character make 256 bytes yet
// still count as 128 characters.
std::string repeated(std::string_view unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

struct TextCase {
  const char* what;
  std::string text;
  bool usable;
};

TEST(PageKeyTest, TakesOneTo128PrintableCharactersHoweverManyBytesTheyTake) {
  // The C1 controls are U+0080 to U+009F, in UTF-8 the bytes C2 80 to C2 9F; C2 A0 is the first
  // character past them, so both sides of the edge are tried.
  const TextCase cases[] = {
      {"one character", "k", true},
      {"128 characters", std::string(128, 'k'), true},
      {"128 two-byte characters", repeated("\xc3\xa9", 128), true},
      {"a wide first character", "\xc3\xbc" + std::string(127, 'k'), true},
      {"spaces and punctuation", "with space ~!", true},
      {"a no-break space, just past the C1 controls", "a\xc2\xa0", true},
      {"an id as the application makes them", "0B6F7C1E-2A3D-4E5F-8A9B-0C1D2E3F4A5B", true},
      {"empty", "", false},
      {"129 characters", std::string(129, 'k'), false},
      {"129 two-byte characters", repeated("\xc3\xa9", 129), false},
      {"a line feed", "bad\nkey", false},
      {"a tab", "a\tb", false},
      {"another C0 control", "t\x01", false},
      {"DEL", "a\x7f", false},
      {"the first C1 control", "a\xc2\x80", false},
      {"the C1 next line", "nel\xc2\x85", false},
      {"the last C1 control", "a\xc2\x9f", false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<PageKey> key = PageKey::from(c.text);
    EXPECT_EQ(key.has_value(), c.usable);
    if (key) {
      EXPECT_EQ(key->text(), c.text) << "a key keeps its text as it came";
    }
  }
}

}  // namespace
}  // namespace sidebar
