/*
 * Checks the icon picker's fixed tables and the search over them. The table tests pin sizes,
 * symbols and uniqueness. The search tests turn the returned views into strings and compare them
 * with literal emoji, or with a whole category when the query is blank.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Quorvel/IconPicker.hpp"
#include "Quorvel/SpaceIcon.hpp"

using app::IconPicker;
using app::SpaceIcon;

namespace {

// Makes owning copies, so that results can be compared with expected lists of strings.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// The category is used as an index without a check, so it must be between 0 and the number of sets
// less one.
std::vector<std::string> categoryEmoji(int category) {
  std::vector<std::string> out;
  for (const auto& entry : IconPicker::emojiSets()[static_cast<std::size_t>(category)].entries) {
    out.emplace_back(entry.emoji);
  }
  return out;
}

}  // namespace

TEST(IconPickerTables, HoldFiftySixGlyphsAndOneHundredThirtySixDistinctEmoji) {
  EXPECT_EQ(IconPicker::glyphs().size(), 56u);
  // The sizes add up to the total below: 24 + 20 + 5 × 16 + 12 = 136.
  const std::size_t sizes[] = {24, 20, 16, 16, 16, 16, 16, 12};
  const char* symbols[] = {"face.smiling", "sun.max", "cup.and.saucer", "medal", "car", "gift", "heart", "flag"};
  // Stops the test if the count differs, because the loop indexes eight sets.
  ASSERT_EQ(IconPicker::emojiSets().size(), 8u);
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(IconPicker::emojiSets()[i].entries.size(), sizes[i]) << i;
    EXPECT_EQ(IconPicker::emojiSets()[i].symbol, symbols[i]);
    for (const auto& entry : IconPicker::emojiSets()[i].entries) {
      // Insertion fails for a repeat, and the set spans the categories, so an emoji may not occur
      // in two of them either.
      EXPECT_TRUE(seen.insert(entry.emoji).second) << entry.emoji;
      EXPECT_FALSE(SpaceIcon::isAllAscii(entry.emoji)) << entry.emoji;  // every one draws as text
    }
  }
  EXPECT_EQ(seen.size(), 136u);
}

TEST(IconPickerTables, TheCoderAndTheTeacherAreJoinedEmoji) {
  const auto people = categoryEmoji(0);
  // U+200D joins two emoji into one drawn sign, so an entry can be several code points long.
  EXPECT_EQ(people[22], "\U0001F9D1\u200D\U0001F4BB");
  EXPECT_EQ(people[23], "\U0001F469\u200D\U0001F3EB");
}

TEST(IconPickerSearch, FindsKeywordsAsSubstringsInCategoryOrder) {
  struct Case {
    const char* query;
    int category;
    std::vector<std::string> expected;
  };
  // A query searches beyond the category passed with it: U+1F60D stands in the tables once, yet it
  // is found with category 3 and with category 0.
  const Case cases[] = {
      // Case and surrounding blanks do not count.
      {"  Heart\t", 3,
       {"\U0001F60D", "\u2764\uFE0F", "\U0001F9E1", "\U0001F49B", "\U0001F49A", "\U0001F499", "\U0001F49C"}},
      // Parts of words count: "cool sunglasses", "sunflower", "sun".
      {"sun", 0, {"\U0001F60E", "\U0001F33B", "\u2600\uFE0F"}},
      // The keywords are one string: two words with their blank.
      {"heart eyes", 0, {"\U0001F60D"}},
      {"eyes", 0, {"\U0001F60D", "\U0001F440"}},
      {"zebra", 2, {}},
      // The emoji themselves are not searched.
      {"\U0001F600", 0, {}},
      // A line break is not stripped, so it matches nothing.
      {"sun\n", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strings(IconPicker::emojis(c.query, c.category)), c.expected) << c.query;
  }
}

TEST(IconPickerSearch, AnEmptyOrBlankQueryShowsTheCategory) {
  for (const char* query : {"", "   ", "\t "}) {
    EXPECT_EQ(strings(IconPicker::emojis(query, 4)), categoryEmoji(4)) << '"' << query << '"';
  }
  EXPECT_EQ(strings(IconPicker::emojis("", 0)).front(), "\U0001F600");
  // One past the last category and a negative one both give an empty list.
  EXPECT_TRUE(IconPicker::emojis("", 8).empty());
  EXPECT_TRUE(IconPicker::emojis("", -1).empty());
}
