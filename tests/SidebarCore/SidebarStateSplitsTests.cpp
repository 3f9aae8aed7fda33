/*
 * Checks how tabs are joined into splits, how they are taken out again, and how the tabs sharing a
 * split are looked up. The tests work on one fixed layout with splits in Today and inside a pinned
 * folder, and compare the lists as short strings after each call. Beyond the lists they check the
 * tab remembered as the last split, the number of writes to the shared data, and the order in
 * which live tabs are shown again through onActivate.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Ids.hpp"
#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;
using JoinAt = SidebarState::JoinAt;

namespace {

// The fixture logs the id of each node handed to onActivate and counts the writes of the data.
// Both hooks are attached after the layout is in place, so building it counts for nothing.
class SplitsTest : public ::testing::Test {
 protected:
  // Space 0: pinned [p, folder PF [split PS [x, y]]], today [a, c, split S3 [d, e, f], split S2 [g, h]]
  // Space 1: today [k]; favorites [fav].
  SplitsTest() {
    ArcLayout layout;
    layout.favoritesByProfile["Default"] = {tab("fav")};
    layout.spaces = {
        space("A", {tab("p"), folder("PF", {split("PS", {tab("x"), tab("y")})})},
              {tab("a"), tab("c"), split("S3", {tab("d"), tab("e"), tab("f")}), split("S2", {tab("g"), tab("h")})}),
        space("B", {}, {tab("k")}),
    };
    data = std::make_shared<SidebarData>(layout);
    state = std::make_unique<SidebarState>(data);
    data->onChange = [this] { ++writes; };
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
  }

  // The string form names a folder or split by its id with its children in brackets, for example
  // "S3[d, e, f]", so nesting and order are checked in one comparison.
  std::string today(int space = 0) const { return shape(state->layout().spaces[space].today); }
  std::string pinned(int space = 0) const { return shape(state->layout().spaces[space].pinned); }

  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  int writes = 0;
  std::vector<std::string> activated;
};

// The answer includes the tab that was asked about and keeps the pane order. A plain tab, a
// favorite outside any split and an unknown id all give nullopt.
TEST_F(SplitsTest, SplitPeersFindsTheSplitAtAnyDepthOfEitherList) {
  EXPECT_EQ(ids(state->splitPeers("y").value()), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(ids(state->splitPeers("e").value()), (std::vector<std::string>{"d", "e", "f"}));
  EXPECT_EQ(state->splitPeers("a"), std::nullopt);
  EXPECT_EQ(state->splitPeers("fav"), std::nullopt);
  EXPECT_EQ(state->splitPeers("nowhere"), std::nullopt);
}

// The first argument is the anchor, which fixes the place; the second is the tab that joins and
// leaves its old spot. The four entries of Today thus become three, with the new split where "a"
// stood.
TEST_F(SplitsTest, MakeSplitOfTwoPlainTabsPutsThemInANewSplitAtTheAnchor) {
  base::ScopedIdGenerator newIds(base::countingIds(7));
  state->makeSplit("a", "c", JoinAt::end);
  const auto& list = state->layout().spaces[0].today;
  EXPECT_EQ(list[0].kind, Node::Kind::split);
  EXPECT_EQ(list[0].title, "");
  EXPECT_EQ(list[0].url, std::nullopt);
  EXPECT_EQ(list[0].id, "00000000-0000-4000-8000-000000000007");
  EXPECT_EQ(ids(list[0].children), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ids(list), (std::vector<std::string>{list[0].id, "S3", "S2"}));
  // What is remembered is the joining tab, not the id of the split.
  EXPECT_EQ(state->lastSplit(), "c");
  EXPECT_EQ(writes, 1);
}

TEST_F(SplitsTest, MakeSplitAtStartPutsTheJoiningTabFirst) {
  // The joining tab may come from another Space; k leaves Space 1, whose Today is then empty.
  state->makeSplit("a", "k", JoinAt::start);
  EXPECT_EQ(ids(state->layout().spaces[0].today[0].children), (std::vector<std::string>{"k", "a"}));
  EXPECT_EQ(today(1), "");
}

TEST_F(SplitsTest, MakeSplitOntoASplitOfThreeAddsTheFourthAndThenRefuses) {
  // The start means the front of the whole split, not the place before the anchor: "a" lands
  // before d although e was named.
  state->makeSplit("e", "a", JoinAt::start);
  EXPECT_EQ(today(), "c, S3[a, d, e, f], S2[g, h]");
  // S3 is full with four tabs, so c stays where it is. As c is a plain tab, the last split remains
  // "a".
  state->makeSplit("d", "c", JoinAt::end);
  EXPECT_EQ(today(), "c, S3[a, d, e, f], S2[g, h]");
  EXPECT_EQ(state->lastSplit(), "a");

  // A refused call still records a joining tab that already sits in a split.
  state->makeSplit("d", "g", JoinAt::end);
  EXPECT_EQ(today(), "c, S3[a, d, e, f], S2[g, h]");
  EXPECT_EQ(state->lastSplit(), "g");
}

TEST_F(SplitsTest, MakeSplitOfTheTwoTabsOfOneSplitRemakesItInTheRequestedOrder) {
  state->makeSplit("g", "h", JoinAt::start);
  const auto& list = state->layout().spaces[0].today;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[3].isSplit());
  // The two tabs are not merely swapped: a split with a new id takes the place of S2, so an id
  // kept from before no longer finds it.
  EXPECT_NE(list[3].id, "S2");
  EXPECT_EQ(ids(list[3].children), (std::vector<std::string>{"h", "g"}));
}

TEST_F(SplitsTest, MakeSplitIntoAPinnedSplitInsideAFolder) {
  state->makeSplit("x", "a", JoinAt::end);
  EXPECT_EQ(pinned(), "p, PF[PS[x, y, a]]");
  EXPECT_EQ(today(), "c, S3[d, e, f], S2[g, h]");
}

TEST_F(SplitsTest, MakeSplitRefusesFavoritesFoldersUnknownIdsAndTheSameIdTwice) {
  ArcLayout before = state->layout();
  // Both arguments must be tabs in a Space, so even the id of a split such as S2 is refused as an
  // anchor. No pair may change anything, which is why one copy of the layout serves all of them.
  for (auto [anchor, joining] : std::vector<std::pair<std::string, std::string>>{
           {"fav", "a"}, {"a", "fav"}, {"PF", "a"}, {"a", "PF"}, {"S2", "a"},
           {"a", "a"}, {"a", "nowhere"}, {"nowhere", "a"}}) {
    state->makeSplit(anchor, joining, JoinAt::end);
    EXPECT_EQ(state->layout(), before) << anchor << " " << joining;
  }
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(state->lastSplit(), std::nullopt);
}

TEST_F(SplitsTest, SeparateTheFirstTabOfASplitOfThree) {
  // The tab goes directly behind its former split even though it was the first pane.
  state->separate("d");
  EXPECT_EQ(today(), "a, c, S3[e, f], d, S2[g, h]");
}

// A split can't keep a single tab, so it is dissolved in place: the remaining tab comes first,
// then the separated one. That is why [x, y] turns into y, x, still within the folder.
TEST_F(SplitsTest, SeparateOneTabOfASplitOfTwoLeavesTwoPlainTabs) {
  state->separate("h");
  EXPECT_EQ(today(), "a, c, S3[d, e, f], g, h");
  state->separate("x");
  EXPECT_EQ(pinned(), "p, PF[y, x]");
}

TEST_F(SplitsTest, SeparateWritesEveryListItWalksUpToTheOneThatHeldTheTab) {
  // The split is put in the last list of the last Space, so finding its tab takes as many writes
  // as not finding one.
  data->editLayout([](ArcLayout& l) { l.spaces[1].today = {split("K", {tab("k"), tab("m")})}; });
  writes = 0;
  state->separate("m");
  EXPECT_EQ(today(1), "k, m");
  EXPECT_EQ(writes, 4);  // pinned and today of the first Space, then of the second
  writes = 0;
  // Nothing changes here, yet each of the four lists is written; a write count does not prove that
  // the layout differs.
  state->separate("not-in-a-split");
  EXPECT_EQ(writes, 4);
}

TEST_F(SplitsTest, SeparateShowsTheLivePeersInPaneOrderThenTheTab) {
  data->setLive({"d", "e", "f"});
  state->separate("e");
  EXPECT_EQ(activated, (std::vector<std::string>{"d", "f", "e"}));
  EXPECT_EQ(state->selectedTab(), std::nullopt);  // the selection is not touched
}

TEST_F(SplitsTest, SeparateShowsOnlyLiveTabs) {
  // Only f is live, so separating d shows f alone; neither d nor e is activated.
  data->setLive({"f"});
  state->separate("d");
  EXPECT_EQ(activated, std::vector<std::string>{"f"});
  activated.clear();
  data->setLive({"a"});
  state->separate("a");  // in no split: nothing moves, the live tab is shown again
  EXPECT_EQ(activated, std::vector<std::string>{"a"});
}

}  // namespace
