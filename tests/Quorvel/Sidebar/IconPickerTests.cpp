/*
 * Tests the icon picker at three depths: its fixed tables, its search function and the picker
 * shown in a test host. The first two call IconPicker's static functions directly and compare the
 * results as owned strings. The view tests build a PickerFixture, whose callback appends what was
 * picked to a list, then click and type in the host and run a manual loop so that the redraw has
 * happened before cells are counted again. Cells are recognised by their size and looked up by the
 * icon string they stand for.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/IconPicker.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::IconPicker;
using app::SpaceIcon;

namespace {

std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// The index goes straight into the table without a check, so it must lie between 0 and 7.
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
  // The eight sizes add up to the total checked at the end: 24 + 20 + 5 × 16 + 12 = 136.
  const std::size_t sizes[] = {24, 20, 16, 16, 16, 16, 16, 12};
  const char* symbols[] = {"face.smiling", "sun.max", "cup.and.saucer", "medal", "car", "gift", "heart", "flag"};
  // An assertion, because the loop below indexes eight sets and a shorter table would be read past
  // its end.
  ASSERT_EQ(IconPicker::emojiSets().size(), 8u);
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(IconPicker::emojiSets()[i].entries.size(), sizes[i]) << i;
    EXPECT_EQ(IconPicker::emojiSets()[i].symbol, symbols[i]);
    for (const auto& entry : IconPicker::emojiSets()[i].entries) {
      // The set lives across all categories, so an emoji repeated in another category fails here
      // too, and the message names it.
      EXPECT_TRUE(seen.insert(entry.emoji).second) << entry.emoji;
      EXPECT_FALSE(SpaceIcon::isAllAscii(entry.emoji)) << entry.emoji;  // every one draws as text
    }
  }
  EXPECT_EQ(seen.size(), 136u);
}

TEST(IconPickerTables, TheCoderAndTheTeacherAreJoinedEmoji) {
  // The category has 24 entries, so 22 and 23 are its last two. Each is two code points with a
  // zero-width joiner between them, and losing the joiner would draw two pictures instead of one.
  const auto people = categoryEmoji(0);
  EXPECT_EQ(people[22], "\U0001F9D1\u200D\U0001F4BB");
  EXPECT_EQ(people[23], "\U0001F469\u200D\U0001F3EB");
}

TEST(IconPickerSearch, FindsKeywordsAsSubstringsInCategoryOrder) {
  struct Case {
    const char* query;
    int category;
    std::vector<std::string> expected;
  };
  // A query with text is not narrowed by the category: "Heart" gives seven results with category 3
  // here and the same number from the first category in the view test. Without a match the result
  // is empty; it does not fall back to the category, which for "zebra" would have given 16.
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
  // There are eight categories, so 8 is one past the last. An index outside the range gives an
  // empty list on either side.
  EXPECT_TRUE(IconPicker::emojis("", 8).empty());
  EXPECT_TRUE(IconPicker::emojis("", -1).empty());
}

// --- The picker as a view ---

namespace {

// The loop and the list of picks are declared before the host, so they exist when it is built and
// outlive it. The callback captures this, so a fixture must stay where it was made.
struct PickerFixture {
  explicit PickerFixture(std::optional<std::string> current, bool canRemove, ui::TextEngine* text = nullptr)
      : host(IconPicker{std::move(current), canRemove,
                        [this](std::optional<std::string> icon) { picks.push_back(std::move(icon)); }},
             {298, 298}, {.text = text, .loop = &loop}) {
    host.root();
  }
  base::ManualRunLoop loop;
  std::vector<std::optional<std::string>> picks;
  ui::TestHost host;

  // Both conditions are needed: the size alone could match other nodes, and an id alone does not
  // make a node a cell.
  int cells() {
    return static_cast<int>(host.findAll([](const ui::Node& n) {
                                  return !n.explicitId().empty() && n.frame().size == base::Size{30, 30};
                                })
                                .size());
  }
  ui::Color pixel(base::Point p) {
    ui::Bitmap image = host.render(ui::Color::rgb255(38, 37, 46));
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

const ui::Color kCurrentCell = ui::Color::rgb255(106, 113, 131);

}  // namespace

TEST(IconPickerView, OpensOnTheFirstCategoryAndSearchesWhatIsTypedAfterTheFieldTakesFocus) {
  PickerFixture f(std::nullopt, false);
  EXPECT_EQ(f.cells(), 24);
  f.loop.advance(0.1);  // the search field takes the keyboard
  f.host.type("Heart");
  f.loop.runPending();
  EXPECT_EQ(f.cells(), 7);
  f.host.click(f.host.frameOfLabel("Category 3").center());
  f.loop.runPending();
  EXPECT_EQ(f.cells(), 16);  // the query is cleared and the category shown
  f.host.click(f.host.frameOfId("\u2615\uFE0F").center());
  EXPECT_EQ(f.picks, (std::vector<std::optional<std::string>>{"\u2615\uFE0F"}));
}

TEST(IconPickerView, TheRemoveButtonIsOfferedOnlyWhenAllowedAndPicksNothing) {
  PickerFixture without(std::nullopt, false);
  EXPECT_EQ(without.host.findLabel("Remove icon"), nullptr);
  PickerFixture with(std::nullopt, true);
  const ui::Node* trash = with.host.findLabel("Remove icon");
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(trash->help(), "Remove icon");
  with.host.click(trash->frame().center());
  // A removal is one call carrying nullopt, which differs from an empty list, where the callback
  // never ran.
  EXPECT_EQ(with.picks, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST(IconPickerView, TheCurrentIconIsLitOnItsTabAndLegacyNamesArePickedAsStored) {
  PickerFixture f("planet", false);
  f.host.click(f.host.frameOfLabel("Icon").center());
  f.loop.runPending();
  EXPECT_EQ(f.cells(), 56);
  const base::Rect planet = f.host.frameOfId("planet");
  EXPECT_NE(f.host.findSymbol("globe.americas.fill"), nullptr);
  // Two points in from the left edge of a 30-point cell shows its fill, well away from the symbol
  // in the middle.
  EXPECT_COLOR_NEAR(f.pixel({planet.minX() + 2, planet.midY()}), kCurrentCell, "the current icon");
  const base::Rect star = f.host.frameOfId("star.fill");
  EXPECT_COLOR_NEAR(f.pixel({star.minX() + 2, star.midY()}), ui::Color::rgb255(38, 37, 46), "another icon");
  f.host.click(planet.center());
  // The cell draws another symbol name, but the callback gets the stored one, so picking it again
  // does not rewrite old data.
  EXPECT_EQ(f.picks, (std::vector<std::optional<std::string>>{"planet"}));
}

TEST(IconPickerView, DrawsTheEmojiTab) {
  ui::PangoTextEngine text;
  PickerFixture f("\U0001F60E", true, &text);
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("icon-picker.png"), ui::Color::rgb255(38, 37, 46)).ok());
  const base::Rect cool = f.host.frameOfId("\U0001F60E");
  EXPECT_COLOR_NEAR(f.pixel({cool.minX() + 2, cool.midY()}), kCurrentCell, "the current emoji's cell");
  const base::Rect emojiSegment = f.host.frameOfLabel("Emoji");
  // Sampled 3 points inside the outer edge of each segment, left for this one and right for the
  // other, to keep clear of the labels.
  EXPECT_COLOR_NEAR(f.pixel({emojiSegment.minX() + 3, emojiSegment.midY()}), app::sidebarlook::segmentOn,
                    "the chosen segment");
  const base::Rect iconSegment = f.host.frameOfLabel("Icon");
  EXPECT_COLOR_NEAR(f.pixel({iconSegment.maxX() - 3, iconSegment.midY()}), app::sidebarlook::segmentOff,
                    "the other segment");
}
