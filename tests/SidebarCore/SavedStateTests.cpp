#include "SidebarCore/SavedState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

TEST(SavedStateJson, ReadsTheFixtureWithItsArchiveDatesAndSets) {
  auto saved = base::decodeJson<SavedState>(fixture("saved-state.json"));
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(saved->version, 1);
  EXPECT_EQ(saved->layout.profiles, std::nullopt);
  ASSERT_EQ(saved->archive.size(), 2u);
  const Closed& first = saved->archive[0];
  EXPECT_EQ(first.tab, tab("T1", "https://one.example/", "One"));
  EXPECT_EQ(first.spaceIndex, 0);
  ASSERT_TRUE(first.todayBefore);
  EXPECT_EQ(ids(*first.todayBefore), (std::vector<std::string>{"T1", "T2"}));
  EXPECT_EQ(first.closedAt, base::Date{760000000.25});
  const Closed& second = saved->archive[1];
  EXPECT_EQ(second.todayBefore, std::nullopt);
  EXPECT_EQ(second.closedAt, std::nullopt);  // stays without a date
  EXPECT_EQ(second.spaceIndex, 3);
  EXPECT_EQ(saved->collapsed, (std::set<std::string>{"AF", "PF"}));
  EXPECT_EQ(saved->selectedTab, "T2");
  EXPECT_EQ(saved->lastActive,
            (std::map<std::string, base::Date>{{"T1", base::Date{759999000}}, {"T2", base::Date{760000100.5}}}));
}

TEST(SavedStateJson, RoundTripsThroughASidebarState) {
  auto saved = base::decodeJson<SavedState>(fixture("saved-state.json"));
  ASSERT_TRUE(saved) << saved.message();
  SidebarState state(*saved);
  SavedState again = state.saved();
  EXPECT_EQ(again, *saved);
  auto back = base::decodeJson<SavedState>(compactJson(again));
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, again);
}

TEST(SavedStateJson, LeavesOutAbsentOptionalsAndKeepsEmptySetsAndMaps) {
  SavedState saved{.layout = ArcLayout{}, .archive = {Closed{.tab = tab("t"), .spaceIndex = 2}}};
  EXPECT_EQ(compactJson(saved),
            R"({"archive":[{"spaceIndex":2,"tab":{"children":[],"id":"t","kind":"tab","title":""}}],)"
            R"("collapsed":[],"layout":{"favoritesByProfile":{},"rules":[],"spaces":[]},"spaceIndex":0,"version":1})");
  saved.lastActive = std::map<std::string, base::Date>{};
  saved.archive[0].todayBefore = std::vector<Node>{};
  saved.archive[0].closedAt = base::Date{1.5};
  std::string text = compactJson(saved);
  EXPECT_NE(text.find(R"("lastActive":{})"), std::string::npos);
  EXPECT_NE(text.find(R"("todayBefore":[])"), std::string::npos);
  EXPECT_NE(text.find(R"("closedAt":1.5)"), std::string::npos);
  EXPECT_EQ(base::decodeJson<SavedState>(text).value(), saved);
}

struct BadSaved {
  std::string text;
  std::string error;
};

TEST(SavedStateJson, FailsWithTheMemberOfTheFirstBrokenRule) {
  const std::string layout = R"("layout":{"favoritesByProfile":{},"spaces":[],"rules":[]})";
  const std::string tabJson = R"({"id":"t","kind":"tab","title":"","children":[]})";
  for (const auto& c : std::vector<BadSaved>{
           {"{" + layout + R"(,"archive":[],"spaceIndex":0,"collapsed":[]})", "version: required member is missing"},
           {R"({"version":1,"archive":[],"spaceIndex":0,"collapsed":[]})", "layout: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"spaceIndex":0,"collapsed":[]})", "archive: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"collapsed":[]})", "spaceIndex: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"spaceIndex":0})", "collapsed: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"spaceIndex":0.5,"collapsed":[]})", "spaceIndex: expected a whole number"},
           {R"({"version":1,)" + layout + R"(,"archive":[{"spaceIndex":0}],"spaceIndex":0,"collapsed":[]})",
            "archive[0].tab: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[{"tab":)" + tabJson + R"(}],"spaceIndex":0,"collapsed":[]})",
            "archive[0].spaceIndex: required member is missing"},
           {R"({"version":1,)" + layout + R"(,"archive":[{"tab":)" + tabJson + R"(,"spaceIndex":0,"closedAt":"today"}],"spaceIndex":0,"collapsed":[]})",
            "archive[0].closedAt: expected a number"},
           {R"({"version":1,)" + layout + R"(,"archive":[],"spaceIndex":0,"collapsed":[],"lastActive":{"t":"x"}})",
            "lastActive.t: expected a number"},
       }) {
    auto saved = base::decodeJson<SavedState>(c.text);
    ASSERT_FALSE(saved) << c.text;
    EXPECT_NE(saved.message().find(c.error), std::string::npos) << saved.message();
  }
}

TEST(ClosedJson, AnEntryWithoutADateOrWithANullOneHasNone) {
  for (const char* text : {R"({"tab":{"id":"t","kind":"tab","title":"","children":[]},"spaceIndex":1})",
                           R"({"tab":{"id":"t","kind":"tab","title":"","children":[]},"spaceIndex":1,"closedAt":null,"todayBefore":null})"}) {
    auto entry = base::decodeJson<Closed>(text);
    ASSERT_TRUE(entry) << entry.message();
    EXPECT_EQ(entry->closedAt, std::nullopt);
    EXPECT_EQ(entry->todayBefore, std::nullopt);
  }
}

}  // namespace

namespace {

// A state that uses every member: profiles, rules, colors, archive dates.
SavedState fullState() {
  SavedState saved = base::decodeJson<SavedState>(fixture("saved-state.json")).value();
  Space colored = space("S9", {tab("P9", "https://p.example/", "Pinned \"quoted\"\n")},
                        {folder("F9", {tab("T9", std::nullopt, "caf\xC3\xA9")})});
  colored.color = RGB{0.25, 0.5, 1};
  colored.icon = "star";
  saved.layout.spaces.push_back(colored);
  saved.layout.profiles = std::vector<Profile>{{.key = "Default", .name = "Person 1"}};
  saved.layout.rules.push_back(RoutingRule{.hosts = {"a.example"}, .toSpace = true, .spaceID = "S9"});
  return saved;
}

TEST(SavedStateJson, CompactTextHasTheSameMembersAsTheTreeAndRoundTrips) {
  const SavedState saved = fullState();
  const base::Result<std::string> text = base::encodeJson(saved);
  ASSERT_TRUE(text.ok()) << text.message();
  EXPECT_EQ(nlohmann::json::parse(*text), writeJson(saved));
  const base::Result<SavedState> back = base::decodeJson<SavedState>(*text);
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(*back, saved);
}

TEST(SavedStateJson, RefusesAColorThatIsNotANumberAndSaysWhere) {
  SavedState saved = fullState();
  saved.layout.spaces.back().color->g = std::nan("");
  EXPECT_EQ(base::encodeJson(saved).message(),
            "layout.spaces[" + std::to_string(saved.layout.spaces.size() - 1) +
                "].color.g: a number that is not finite has no JSON form");
}

}  // namespace
