#include "Base/Text.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>
#include <vector>

using base::characterCount;
using base::contains;
using base::hasPrefix;
using base::isAllLetters;
using base::isValidUtf8;
using base::lowercased;
using base::trimmedWhitespace;
using base::trimmedWhitespaceAndNewlines;
using base::words;

namespace {

// Bytes as hexadecimal, so a failure shows invisible characters.
std::string hex(std::string_view s) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return "[" + out + "]";
}

}  // namespace

TEST(Text, EachTrimmingRuleRemovesItsCharactersAtBothEndsOnly) {
  struct Case {
    std::string input;
    std::string whitespaceAndNewlines;
    std::string whitespace;
  };
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {" \t a  b \t ", "a  b", "a  b"},
      {"\u00A0title\u00A0", "title", "title"},              // no-break space
      {"\u2003title\u3000", "title", "title"},              // em space, ideographic space
      {"\u1680\u202F\u205Ftitle", "title", "title"},        // the other space separators
      {"\ntitle\n", "title", "\ntitle\n"},
      {"\r\ntitle\r\n", "title", "\r\ntitle\r\n"},
      {"\u2028title\u2029", "title", "\u2028title\u2029"},  // line, paragraph separator
      {"\u0085\v\ftitle", "title", "\u0085\v\ftitle"},      // next line, vertical tab, form feed
      {" \n title \n ", "title", "\n title \n"},
      {"\n\r\n", "", "\n\r\n"},                             // only line breaks
      {" \u00A0\n\u3000", "", "\n"},
      {"a \n\u00A0 b", "a \n\u00A0 b", "a \n\u00A0 b"},     // inside stays
      {"\u200Btitle\u200B", "\u200Btitle\u200B", "\u200Btitle\u200B"},  // zero width space is no space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimmedWhitespaceAndNewlines(c.input), c.whitespaceAndNewlines) << hex(c.input);
    EXPECT_EQ(trimmedWhitespace(c.input), c.whitespace) << hex(c.input);
  }
}

TEST(Text, LowercasingUsesTheFullMappingOfEveryScript) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"Garden NOTES 42", "garden notes 42"},
      {"ÄÖÜ", "äöü"},
      {"İstanbul", "i\u0307stanbul"},  // dotted capital I keeps its dot as a combining mark
      {"ΟΔΟΣ ΣΑ", "οδος σα"},          // final sigma
      {"ẞ", "ß"},
      {"ＡＢＣ", "ａｂｃ"},            // full width stays full width
      {"Ⅻ", "ⅻ"},
      {"日本 😀", "日本 😀"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lowercased(c.input), c.expected) << c.input;
}

TEST(Text, LowercasingIsTheSameInEveryLocale) {
  const icu::Locale saved = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  const std::string lower = lowercased("ISTANBUL");
  icu::Locale::setDefault(saved, status);
  EXPECT_EQ(lower, "istanbul");  // not the Turkish dotless "ı"
}

TEST(Text, AsciiLowercasingLowersOnlyTheLettersAToZ) {
  // For schemes and hosts: what is not ASCII is kept byte for byte.
  EXPECT_EQ(base::asciiLowercased("HTTPS"), "https");
  EXPECT_EQ(base::asciiLowercased("ÄÖ-Ärger.DE"), "ÄÖ-Ärger.de");
  EXPECT_EQ(base::asciiLowercased("A\xFF" "Z"), "a\xFF" "z");
  EXPECT_EQ(base::asciiLowercased(""), "");
}

TEST(Text, IllFormedUtf8IsKeptAndNeverCrashes) {
  const std::string bad = "A\xFF" "B\xC3(\xED\xA0\x80\xE2\x80";  // stray, truncated, surrogate
  EXPECT_EQ(lowercased(bad), "a\xFF" "b\xC3(\xED\xA0\x80\xE2\x80");
  EXPECT_EQ(trimmedWhitespaceAndNewlines(" \xFF\n"), "\xFF");
  EXPECT_EQ(trimmedWhitespace("\t\xE2\x80 "), "\xE2\x80");  // a cut-off U+2003 is not a space
  EXPECT_TRUE(hasPrefix(bad, "A\xFF"));
  EXPECT_TRUE(contains(bad, "B"));
  EXPECT_FALSE(contains(bad, "Z"));
  EXPECT_EQ(words("\xFFgar\xFF" "den"), (std::vector<std::string>{"gar", "den"}));
  EXPECT_FALSE(isAllLetters("ab\xFF"));
  EXPECT_GT(characterCount(bad), 0U);
  EXPECT_EQ(base::uppercased(bad), "A\xFF" "B\xC3(\xED\xA0\x80\xE2\x80");
  EXPECT_EQ(base::firstCharacter("\xFF" "ab"), "\xFF");
}

TEST(Text, ValidUtf8IsToldFromIllFormedSequences) {
  struct Case {
    std::string input;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"é日😀", true},
      {"\xFF", false},
      {"\x80", false},              // stray continuation byte
      {"\xC3", false},              // truncated
      {"\xC0\x80", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.input), c.valid) << hex(c.input);
}

TEST(Text, PrefixAndContainmentMatchWholeCharactersInAnySpelling) {
  const std::string cafeComposed = "caf\u00E9";  // é as one code point
  const std::string cafeDecomposed = "cafe\u0301";  // e and a combining acute accent
  struct Case {
    std::string s;
    std::string part;
    bool prefix;
    bool contained;
  };
  const Case cases[] = {
      {"garden", "gar", true, true},
      {"sugar", "gar", false, true},
      {"my garden notes", "garden", false, true},
      {"gar", "garden", false, false},
      {"anything", "", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {cafeComposed, cafeDecomposed, true, true},
      {cafeDecomposed, cafeComposed, true, true},
      {"le " + cafeDecomposed, cafeComposed, false, true},
      {cafeComposed, "cafe", false, false},
      {cafeDecomposed, "cafe", false, false},  // the "e" carries an accent
      {"e\u0301 e", "e", false, true},         // the second "e" stands alone
      {"a\r\nb", "a\r", false, false},         // "\r\n" is one character
      {"a\r\nb", "\nb", false, false},
      {"\U0001F469\u200D\U0001F4BB dev", "\U0001F469", false, false},  // part of one emoji
      {"\U0001F469\u200D\U0001F4BB dev", "\U0001F469\u200D\U0001F4BB", true, true},
      {"日本語のテキスト", "日本", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasPrefix(c.s, c.part), c.prefix) << hex(c.s) << " " << hex(c.part);
    EXPECT_EQ(contains(c.s, c.part), c.contained) << hex(c.s) << " " << hex(c.part);
  }
}

TEST(Text, WordsAreRunsOfLettersAndNumbers) {
  struct Case {
    std::string input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"My garden notes", {"My", "garden", "notes"}},
      {"foo-bar_baz.qux/42", {"foo", "bar", "baz", "qux", "42"}},
      {"  e-mail: 2fa!  ", {"e", "mail", "2fa"}},
      {"Ünïcödé wörds", {"Ünïcödé", "wörds"}},
      {"cafe\u0301s, please", {"cafe\u0301s", "please"}},  // the accent joins its letter
      {"½ price", {"½", "price"}},
      {"日本語のテキスト", {"日本語のテキスト"}},
      {"😀 smile", {"smile"}},
      {"", {}},
      {" \n\t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.input), c.expected) << c.input;
}

TEST(Text, LettersAndCharactersAreCountedAsUsersSeeThem) {
  struct Case {
    std::string input;
    bool allLetters;
    std::size_t count;
  };
  const Case cases[] = {
      {"de", true, 2},
      {"c", true, 1},
      {"d1", false, 2},
      {"рф", true, 2},
      {"中国", true, 2},
      {"e\u0301", true, 1},
      {"co.uk", false, 5},
      {"\U0001F1E9\U0001F1EA", false, 1},  // a flag: two code points, one character
      {"a\r\nb", false, 3},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAllLetters(c.input), c.allLetters) << c.input;
    EXPECT_EQ(characterCount(c.input), c.count) << c.input;
  }
}

TEST(Text, CountsTakeTheSingularForOneAndThePluralOtherwise) {
  EXPECT_EQ(base::counted(0, "tab"), "0 tabs");
  EXPECT_EQ(base::counted(1, "tab"), "1 tab");
  EXPECT_EQ(base::counted(2, "favorite"), "2 favorites");
  EXPECT_EQ(base::counted(1, "Space"), "1 Space");
  EXPECT_EQ(base::counted(3, "person", "people"), "3 people");
  EXPECT_EQ(base::counted(1, "person", "people"), "1 person");
}
