/*
 * Checks how an ArcLayout is read from JSON and written back. One group decodes a fixture through
 * decodedFixture, compares it member by member, then encodes and decodes it again to show that
 * nothing is lost. Another fixes the exact text of single records, with sorted keys and unset
 * optionals left out. The last is a table of damaged documents, put together partly by layoutWith,
 * whose decoding must fail with a message that contains an expected text, usually the path of the
 * bad member.
 */
#include "SidebarCore/ArcLayout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// A fixture that does not decode is recorded as a failure and replaced by an empty layout, because
// ASSERT cannot be used in a function that returns a value. The test below therefore asserts the
// number of spaces, rules and profiles before it indexes them.
ArcLayout decodedFixture() {
  auto layout = base::decodeJson<ArcLayout>(fixture("layout.json"));
  if (!layout) ADD_FAILURE() << layout.message();
  return layout.valueOr(ArcLayout{});
}

TEST(ArcLayoutJson, ReadsEveryFieldOfTheFixture) {
  ArcLayout layout = decodedFixture();

  ASSERT_EQ(layout.favoritesByProfile.size(), 2u);
  // The expected text gives order and nesting in one string: F1 first, then FF with F2 inside it.
  // A lost or misplaced node shows up without walking the tree.
  EXPECT_EQ(shape(layout.favoritesByProfile.at("Default")), "F1, FF[F2]");
  EXPECT_EQ(layout.favoritesByProfile.at("Default")[1].url, std::nullopt);
  // The key must be present with an empty list; at() would throw if a profile without favorites
  // were dropped on reading.
  EXPECT_TRUE(layout.favoritesByProfile.at("chrome-4f3c").empty());

  ASSERT_EQ(layout.spaces.size(), 3u);
  const Space& home = layout.spaces[0];
  EXPECT_EQ(home.icon, std::nullopt);
  EXPECT_EQ(home.color, std::nullopt);
  EXPECT_EQ(shape(home.pinned), "P1, PF[PS[P2, P3]]");
  EXPECT_EQ(home.pinned[0].url, "https://docs.example/a?b=1#c");
  EXPECT_EQ(home.today[0].title, "Ünïcødé ✓ \"quoted\"");
  const Space& work = layout.spaces[1];
  EXPECT_EQ(work.icon, "briefcase");
  // 0.25, 0.5 and 1.0 are exact in binary, so the color can be compared with == and needs no
  // tolerance.
  EXPECT_EQ(work.color, (RGB{0.25, 0.5, 1.0}));
  EXPECT_TRUE(work.dark);
  EXPECT_EQ(work.profile, "chrome-4f3c");
  EXPECT_EQ(layout.spaces[2].icon, std::nullopt);  // null reads as absent
  EXPECT_EQ(layout.spaces[2].color, std::nullopt);

  ASSERT_EQ(layout.rules.size(), 3u);
  // The positions are hosts, toSpace, spaceID and exact. The three rules have exact as false,
  // absent and true, so an absent exact must not be read as false.
  EXPECT_EQ(layout.rules[0], (RoutingRule{{"github.com", "gitlab.com"}, true, "S2", false}));
  EXPECT_EQ(layout.rules[1], (RoutingRule{{}, false, std::nullopt, std::nullopt}));
  EXPECT_EQ(layout.rules[2], (RoutingRule{{"example.org/path"}, true, std::nullopt, true}));

  // The list itself is optional, so it has to be asserted before it is dereferenced.
  ASSERT_TRUE(layout.profiles);
  ASSERT_EQ(layout.profiles->size(), 3u);
  // The positions are key, name, browser, extensionID and chromeFolder. The first profile has
  // neither of the last two, the second has both.
  EXPECT_EQ((*layout.profiles)[0], (Profile{"Default", "Chrome", "chrome", std::nullopt, std::nullopt}));
  EXPECT_EQ((*layout.profiles)[1], (Profile{"chrome-4f3c", "Work", "chrome", "4f3c", "Profile 1"}));
  EXPECT_EQ((*layout.profiles)[2].extensionID, std::nullopt);
}

// Equal layouts after the second decoding show that no field was lost on the way; equal text shows
// that writing the same layout twice gives the same bytes.
TEST(ArcLayoutJson, RoundTripsTheFixtureAndWritesUnknownMembersNoMore) {
  ArcLayout layout = decodedFixture();
  std::string text = compactJson(layout);
  // These searches cover the whole text, so no title, id or address in the fixture may contain one
  // of the three words either.
  EXPECT_EQ(text.find("ignored"), std::string::npos);
  EXPECT_EQ(text.find("pinnedAt"), std::string::npos);
  EXPECT_EQ(text.find("null"), std::string::npos);  // absent optionals are left out
  auto back = base::decodeJson<ArcLayout>(text);
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, layout);
  EXPECT_EQ(compactJson(*back), text);

  // The export form: pretty, sorted keys, and still the same layout.
  auto pretty = base::encodeJson(layout, base::JsonStyle::pretty);
  ASSERT_TRUE(pretty);
  EXPECT_EQ(base::decodeJson<ArcLayout>(*pretty).value(), layout);
}

// A missing profiles member and an empty list are two different states. Each must come back as it
// was read: the missing one stays unwritten, the empty one is written as [].
TEST(ArcLayoutJson, KeepsAbsentAndEmptyProfilesApart) {
  // Here spaces stands before rules, while the text expected below has rules first: the order of
  // the input is not kept, as keys are sorted on writing.
  const char* absent = R"({"favoritesByProfile":{},"spaces":[],"rules":[]})";
  // The keys are already in sorted order, so the same string serves as input and as expected
  // output.
  const char* empty = R"({"favoritesByProfile":{},"profiles":[],"rules":[],"spaces":[]})";
  auto withoutProfiles = base::decodeJson<ArcLayout>(absent);
  auto withEmptyProfiles = base::decodeJson<ArcLayout>(empty);
  ASSERT_TRUE(withoutProfiles && withEmptyProfiles);
  EXPECT_EQ(withoutProfiles->profiles, std::nullopt);
  EXPECT_EQ(withEmptyProfiles->profiles, std::vector<Profile>{});
  EXPECT_EQ(compactJson(*withoutProfiles), R"({"favoritesByProfile":{},"rules":[],"spaces":[]})");
  EXPECT_EQ(compactJson(*withEmptyProfiles), empty);
  // An empty favorites object means no favorites for any profile.
  EXPECT_TRUE(withoutProfiles->favoritesByProfile.empty());
}

// Whole strings are compared, so a renamed, moved or additional member fails the test. Color
// components are written with a fraction even when whole: 1 becomes 1.0 and 0 becomes 0.0.
TEST(ArcLayoutJson, WritesEveryRecordWithItsExactMemberNames) {
  Space space{.id = "S", .title = "T", .icon = "🎯", .color = RGB{1, 0, 0.5}, .dark = true, .profile = "P"};
  // pinned and today were not set, yet they appear as empty lists, since a reader requires both
  // members.
  EXPECT_EQ(compactJson(space),
            R"({"color":{"b":0.5,"g":0.0,"r":1.0},"dark":true,"icon":"🎯","id":"S","pinned":[],)"
            R"("profile":"P","title":"T","today":[]})");
  EXPECT_EQ(compactJson(RoutingRule{.hosts = {"a.example"}, .toSpace = true}),
            R"({"hosts":["a.example"],"toSpace":true})");
  // An exact that is set to false is written, unlike the unset one in the rule before.
  EXPECT_EQ(compactJson(RoutingRule{.hosts = {}, .toSpace = false, .spaceID = "S", .exact = false}),
            R"({"exact":false,"hosts":[],"spaceID":"S","toSpace":false})");
  EXPECT_EQ(compactJson(Profile{.key = "K", .name = "N", .browser = "safari"}),
            R"({"browser":"safari","key":"K","name":"N"})");
  EXPECT_EQ(compactJson(Profile{.key = "K", .name = "N", .browser = "chrome", .extensionID = "e", .chromeFolder = "Default"}),
            R"({"browser":"chrome","chromeFolder":"Default","extensionID":"e","key":"K","name":"N"})");
}

// A valid layout with one part replaced, and the member path the error must
// name: a bad part fails the whole layout.
struct BadLayout {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters and
  // digits.
  std::string name;
  std::string text;
  // Only has to occur somewhere in the message, so an entry can stop early, as "expected one of"
  // does.
  std::string error;
};

// Both arguments are pasted in as raw JSON. space may hold several objects separated by commas,
// and rest must bring its own rules member, because it replaces the default as a whole.
std::string layoutWith(const std::string& space, const std::string& rest = R"("rules":[])") {
  return R"({"favoritesByProfile":{},"spaces":[)" + space + "]," + rest + "}";
}

// Has no icon or color, which are optional. It decodes without error, so in the cases that use it
// the failure must come from the other part.
const std::string goodSpace = R"({"id":"S","title":"T","dark":false,"profile":"Default","pinned":[],"today":[]})";

class ArcLayoutBadDocuments : public ::testing::TestWithParam<BadLayout> {};

TEST_P(ArcLayoutBadDocuments, FailWithAnErrorThatNamesTheMember) {
  auto layout = base::decodeJson<ArcLayout>(GetParam().text);
  ASSERT_FALSE(layout) << GetParam().text;
  EXPECT_NE(layout.message().find(GetParam().error), std::string::npos) << layout.message();
}

// Paths join members with dots and count array positions from 0. In spaceWithoutToday the first
// space is good, so the path starts with spaces[1]; deepNodeWithoutChildren leads down to
// spaces[0].today[0].children[0].children. The last two entries fail before any member is reached
// and therefore expect no path.
INSTANTIATE_TEST_SUITE_P(
    RequiredRules, ArcLayoutBadDocuments,
    ::testing::Values(
        BadLayout{"noFavorites", R"({"spaces":[],"rules":[]})", "favoritesByProfile: required member is missing"},
        BadLayout{"noRules", R"({"favoritesByProfile":{},"spaces":[]})", "rules: required member is missing"},
        BadLayout{"noSpaces", R"({"favoritesByProfile":{},"rules":[]})", "spaces: required member is missing"},
        BadLayout{"favoritesNotAnObject", R"({"favoritesByProfile":[],"spaces":[],"rules":[]})",
                  "favoritesByProfile: expected an object"},
        BadLayout{"spaceWithoutDark",
                  layoutWith(R"({"id":"S","title":"T","profile":"Default","pinned":[],"today":[]})"),
                  "spaces[0].dark: required member is missing"},
        BadLayout{"spaceWithoutPinned",
                  layoutWith(R"({"id":"S","title":"T","dark":false,"profile":"Default","today":[]})"),
                  "spaces[0].pinned: required member is missing"},
        BadLayout{"spaceWithoutToday",
                  layoutWith(goodSpace + "," + R"({"id":"S","title":"T","dark":false,"profile":"Default","pinned":[]})"),
                  "spaces[1].today: required member is missing"},
        BadLayout{"darkAsText",
                  layoutWith(R"({"id":"S","title":"T","dark":"yes","profile":"Default","pinned":[],"today":[]})"),
                  "spaces[0].dark: expected true or false"},
        BadLayout{"colorWithoutBlue",
                  layoutWith(R"({"id":"S","title":"T","color":{"r":1,"g":1},"dark":false,"profile":"Default","pinned":[],"today":[]})"),
                  "spaces[0].color.b: required member is missing"},
        BadLayout{"colorComponentAsText",
                  layoutWith(R"({"id":"S","title":"T","color":{"r":"1","g":1,"b":1},"dark":false,"profile":"Default","pinned":[],"today":[]})"),
                  "spaces[0].color.r: expected a number"},
        BadLayout{"deepNodeWithoutChildren",
                  layoutWith(R"({"id":"S","title":"T","dark":false,"profile":"Default","pinned":[],"today":[)"
                             R"({"id":"F","kind":"folder","title":"","children":[{"id":"a","kind":"tab","title":""}]}]})"),
                  "spaces[0].today[0].children[0].children: required member is missing"},
        BadLayout{"deepNodeOfUnknownKind",
                  R"({"favoritesByProfile":{"Default":[{"id":"a","kind":"page","title":"","children":[]}]},"spaces":[],"rules":[]})",
                  "favoritesByProfile.Default[0].kind: expected one of"},
        BadLayout{"ruleWithoutToSpace", layoutWith(goodSpace, R"("rules":[{"hosts":["a"]}])"),
                  "rules[0].toSpace: required member is missing"},
        BadLayout{"ruleHostNotText", layoutWith(goodSpace, R"("rules":[{"hosts":["a",2],"toSpace":true}])"),
                  "rules[0].hosts[1]: expected a string"},
        BadLayout{"ruleExactAsNumber", layoutWith(goodSpace, R"("rules":[{"hosts":[],"toSpace":true,"exact":1}])"),
                  "rules[0].exact: expected true or false"},
        BadLayout{"profileWithoutBrowser",
                  layoutWith(goodSpace, R"("rules":[],"profiles":[{"key":"K","name":"N"}])"),
                  "profiles[0].browser: required member is missing"},
        BadLayout{"notAnObject", "[]", "expected an object"},
        BadLayout{"notJson", "{\"favoritesByProfile\":", "invalid JSON"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
