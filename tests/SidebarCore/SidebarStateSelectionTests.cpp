/*
 * Checks how the sidebar state picks tabs and Spaces: the selection and its recent list,
 * activation, navigation, stepping, startup choice and Space switching. The tests drive a
 * SidebarState built over a SidebarData that the fixture also holds, so a test can change the
 * layout, the live set or the stamps and then watch the state react. Results are read back through
 * getters or through three callbacks that record into fixture fields. Those records pile up within
 * a test, so a test resets them before counting a later step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

class SelectionTest : public ::testing::Test {
 protected:
  // Spaces: 0 "Default" [pinned a, today b, c], 1 "Work" [today w1, w2],
  // 2 "Default" [today split(s1, s2, s3)], 3 "Safari" [today x], 4 "Default" [].
  // Favorites of "Default": f1, f2.
  SelectionTest() {
    ArcLayout layout;
    layout.favoritesByProfile["Default"] = {tab("f1"), tab("f2")};
    layout.spaces = {
        space("D0", {tab("a")}, {tab("b"), tab("c")}),
        space("W1", {}, {tab("w1"), tab("w2")}, "Work"),
        space("D2", {}, {split("S", {tab("s1"), tab("s2"), tab("s3")})}),
        space("X3", {}, {tab("x")}, "Safari"),
        space("D4"),
    };
    // The clock already exists here because its member initializer runs before the constructor
    // body. The data has to be built next, since the state is constructed from it.
    data = std::make_shared<SidebarData>(layout, clock);
    state = std::make_unique<SidebarState>(data);
    state->onChange = [this] { ++changes; };
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
    state->onNavigate = [this](const std::string& id, NavAction action) {
      navigated.push_back(id + " " + std::string(rawValue(action)));
    };
  }

  // Time stands at 1000 until a test advances it, which makes the expected stamps exact.
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(base::Date{1000});
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  int changes = 0;
  std::vector<std::string> activated;
  std::vector<std::string> navigated;
};

using Ids = std::vector<std::string>;

TEST_F(SelectionTest, RecentKeepsEachIdOnceNewestLast) {
  // The second A moves the existing entry to the end: [A], [A, B], [B, A].
  for (const char* id : {"A", "B", "A"}) state->setSelectedTab(id);
  EXPECT_EQ(state->recent(), (Ids{"B", "A"}));
}

TEST_F(SelectionTest, RecentHoldsTheLastTwentyIds) {
  // Twenty-one ids, t0 to t20, are one more than the list holds, so the oldest, t0, drops out.
  for (int i = 0; i < 21; ++i) state->setSelectedTab("t" + std::to_string(i));
  ASSERT_EQ(state->recent().size(), 20u);
  EXPECT_EQ(state->recent().front(), "t1");
  EXPECT_EQ(state->recent().back(), "t20");
}

TEST_F(SelectionTest, ClearingTheSelectionRunsOnChangeAndLeavesRecentAlone) {
  state->setSelectedTab("a");
  state->setSelectedTab(std::nullopt);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(state->recent(), Ids{"a"});
  // Selecting again the id that was selected before the gap moves nothing.
  state->setSelectedTab("b");
  state->setSelectedTab("a");
  // Clearing kept a in the list, so the steps are [a], [a, b], [b, a].
  EXPECT_EQ(state->recent(), (Ids{"b", "a"}));
}

TEST_F(SelectionTest, FallBackOfAnotherIdOnlyForgetsIt) {
  for (const char* id : {"x1", "x2", "x3"}) state->setSelectedTab(id);
  // The predicate accepts any id, yet the selection stays on x3 because x1 is not the selected
  // tab.
  state->fallBack("x1", [](const std::string&) { return true; });
  EXPECT_EQ(state->recent(), (Ids{"x2", "x3"}));
  EXPECT_EQ(state->selectedTab(), "x3");
}

TEST_F(SelectionTest, FallBackSelectsTheNewestIdThatIsStillMine) {
  for (const char* id : {"X", "Y", "id"}) state->setSelectedTab(id);
  changes = 0;
  // With id removed the list is [X, Y]. Y is newest but refused, so X is selected and moves to the
  // end, giving [Y, X]. A refused id keeps its place in the list.
  state->fallBack("id", [](const std::string& id) { return id != "Y"; });
  EXPECT_EQ(state->selectedTab(), "X");
  EXPECT_EQ(state->recent(), (Ids{"Y", "X"}));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(activated.empty());  // the browser is not asked to show it
}

TEST_F(SelectionTest, FallBackWithNothingMineClearsTheSelection) {
  for (const char* id : {"X", "id"}) state->setSelectedTab(id);
  state->fallBack("id", [](const std::string&) { return false; });
  EXPECT_EQ(state->selectedTab(), std::nullopt);
  // X was refused as a fallback but is still remembered; the id being left is the one removed.
  EXPECT_EQ(state->recent(), Ids{"X"});
}

TEST_F(SelectionTest, ActivateSelectsStampsAndShowsTheTabAfterItsSplitPeers) {
  clock->advance(20);
  state->activate("s2");
  EXPECT_EQ(state->selectedTab(), "s2");
  EXPECT_EQ(data->lastActive().at("s2"), base::Date{1020});
  // The requested tab comes last, after its peers in split order, so it is the final one the
  // browser is asked to show.
  EXPECT_EQ(activated, (Ids{"s1", "s3", "s2"}));
  EXPECT_EQ(changes, 1);
}

TEST_F(SelectionTest, ActivatingAnUnknownIdSelectsAndStampsButShowsNothing) {
  state->activate("ghost");
  EXPECT_EQ(state->selectedTab(), "ghost");
  // Stamping does not check that the id belongs to a tab, so an entry appears for an id the layout
  // lacks.
  EXPECT_TRUE(data->lastActive().contains("ghost"));
  EXPECT_TRUE(activated.empty());
}

TEST_F(SelectionTest, NavigateSendsTheActionForALiveTab) {
  state->navigate(NavAction::back);
  EXPECT_TRUE(navigated.empty());  // nothing selected

  // A tab counts as live through the data, not through being selected, so this must be set before
  // navigating.
  data->setLive({"b"});
  state->setSelectedTab("b");
  state->navigate(NavAction::forward);
  EXPECT_EQ(navigated, Ids{"b forward"});
  EXPECT_TRUE(activated.empty());
}

TEST_F(SelectionTest, NavigateReloadsATabThatIsNotLiveByActivatingIt) {
  state->setSelectedTab("b");
  state->navigate(NavAction::back);
  state->navigate(NavAction::forward);
  EXPECT_TRUE(activated.empty());
  // Back and forward are dropped for a tab that is not live, while reload goes out through
  // onActivate instead of onNavigate.
  state->navigate(NavAction::reload);
  EXPECT_EQ(activated, Ids{"b"});
  EXPECT_TRUE(navigated.empty());
}

// An empty selected means no selection, and an empty activates means the step must show nothing.
struct StepCase {
  std::optional<std::string> selected;
  int step;
  std::optional<std::string> activates;
};

// From a selected tab the step is added to its position: a is at 2, so +2 gives 4, which is c,
// while c + 1 gives 5, past the end, and does nothing. Without a selection in the list just the
// sign counts: a positive step takes the first tab, zero or a negative one the last, so w1 with -2
// gives c.
TEST_F(SelectionTest, SelectTabStepsThroughFavoritesPinnedAndTodayWithoutWrapping) {
  // The tab list of Space 0 is f1, f2, a, b, c.
  for (const auto& c : std::vector<StepCase>{
           {"c", 1, std::nullopt},
           {"f1", -1, std::nullopt},
           {"f2", 1, "a"},
           {"a", 2, "c"},
           {"b", -3, "f1"},
           {std::nullopt, 1, "f1"},
           {std::nullopt, -1, "c"},
           {std::nullopt, 0, "c"},
           {"w1", 1, "f1"},  // a selection outside the list
           {"w1", -2, "c"},
       }) {
    // All rows share one fixture, so a leftover activation would pass for the result of a step
    // that shows nothing.
    activated.clear();
    state->setSelectedTab(c.selected);
    state->selectTab(c.step);
    std::optional<std::string> got = activated.empty() ? std::nullopt : std::optional(activated.back());
    EXPECT_EQ(got, c.activates) << c.selected.value_or("none") << " " << c.step;
  }
}

TEST_F(SelectionTest, SelectTabWithAnEmptyListDoesNothing) {
  state->setSpaceIndex(1);  // "Work" has no favorites; give it no tabs either
  // Space 1 has no pinned tabs, so clearing today empties the whole list.
  data->editLayout([](ArcLayout& l) { l.spaces[1].today.clear(); });
  state->selectTab(1);
  EXPECT_TRUE(activated.empty());
}

TEST_F(SelectionTest, StartupTabIsTheSelectionWhenItIsInTheCurrentList) {
  state->setSelectedTab("b");
  EXPECT_EQ(state->startupTab(), "b");
}

TEST_F(SelectionTest, StartupTabOtherwiseIsTheLatestStampedTabOfTheList) {
  state->setSelectedTab("w1");
  EXPECT_EQ(state->startupTab(), std::nullopt);  // nothing in the list has a stamp
  data->lastActive()["w1"] = base::Date{900};     // not in this list
  data->lastActive()["a"] = base::Date{50};
  data->lastActive()["c"] = base::Date{70};
  data->lastActive()["b"] = base::Date{70};
  // The 900 of w1 is the highest stamp but is ignored, and 70 beats 50. Since b precedes c in the
  // list it wins, although c was stamped first.
  EXPECT_EQ(state->startupTab(), "b");  // a tie goes to the one first in the list
  EXPECT_EQ(changes, 1);                // it changes nothing
}

TEST_F(SelectionTest, SwitchToCountsVisibleSpacesFromOne) {
  state->switchTo(3);
  // The visible Spaces are 0, 2 and 4, so the third one has layout index 4.
  EXPECT_EQ(state->spaceIndex(), 4);
  state->switchTo(1);
  EXPECT_EQ(state->spaceIndex(), 0);
  changes = 0;
  state->switchTo(0);
  // With three visible Spaces, 0 and 4 lie just outside the range 1 to 3 and are ignored without
  // running onChange.
  state->switchTo(4);
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(changes, 0);
  state->switchTo(1);  // the current Space again still runs onChange
  EXPECT_EQ(changes, 1);
}

TEST_F(SelectionTest, SelectFavoriteActivatesTheNthFavorite) {
  state->selectFavorite(2);
  EXPECT_EQ(activated, Ids{"f2"});
  state->selectFavorite(3);
  // Positions count from one, so 0 is as invalid as 3 is with two favorites.
  state->selectFavorite(0);
  EXPECT_EQ(activated, Ids{"f2"});
  state->setSpaceIndex(1);  // "Work" has no favorites
  state->selectFavorite(1);
  EXPECT_EQ(activated, Ids{"f2"});
}

TEST_F(SelectionTest, SelectSpaceAtTakesAnySpaceInRange) {
  // The index is zero-based over the whole layout, unlike switchTo, so it can reach a Space of
  // another profile. The visible Spaces then follow that profile.
  state->selectSpaceAt(1);
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(state->visibleSpaces(), std::vector<int>{1});
  changes = 0;
  for (int index : {-1, 5}) state->selectSpaceAt(index);
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(state->spaceAt(3)->id, "X3");
  EXPECT_EQ(state->spaceAt(5), nullptr);
  EXPECT_EQ(state->spaceAt(-1), nullptr);
}

// Only the sign of the offset matters: negative looks to the next Space, positive to the previous,
// and zero finds none.
TEST_F(SelectionTest, SwipeNeighbourIsTheNextOrPreviousVisibleSpace) {
  // Visible Spaces of "Default": 0, 2, 4.
  struct Case {
    int current;
    double offset;
    std::optional<int> neighbour;
  };
  for (const auto& c : std::vector<Case>{
           {0, -30, 2}, {2, -30, 4}, {2, 30, 0}, {4, -30, std::nullopt}, {0, 30, std::nullopt},
           {2, 0, std::nullopt}, {0, 0, std::nullopt}, {1, -30, std::nullopt},  // "Work" shows only itself
       }) {
    state->setSpaceIndex(c.current);
    EXPECT_EQ(state->swipeNeighbour(c.offset), c.neighbour) << c.current << " " << c.offset;
  }
  state->setSpaceIndex(9);  // not among the visible Spaces
  EXPECT_EQ(state->swipeNeighbour(-30), std::nullopt);
}

TEST_F(SelectionTest, SwitchSpaceStepsThroughVisibleSpacesWithoutWrapping) {
  EXPECT_TRUE(state->switchSpace(1));
  EXPECT_EQ(state->spaceIndex(), 2);
  EXPECT_TRUE(state->switchSpace(1));
  EXPECT_EQ(state->spaceIndex(), 4);
  changes = 0;
  EXPECT_FALSE(state->switchSpace(1));
  EXPECT_EQ(state->spaceIndex(), 4);
  EXPECT_EQ(changes, 0);
  // The step counts visible Spaces, not layout indexes: from 4, the third, two back is 0, the
  // first.
  EXPECT_TRUE(state->switchSpace(-2));
  EXPECT_EQ(state->spaceIndex(), 0);
  state->setSpaceIndex(9);
  // Index 9 has no position among the visible Spaces to step from, so the call reports failure.
  EXPECT_FALSE(state->switchSpace(-1));
}

TEST_F(SelectionTest, BrowserOfFollowsTheSpaceThatHoldsTheTab) {
  EXPECT_EQ(state->browserOf("x"), sidebar::BrowserKind::safari);  // the current Space is a Chrome Space
  EXPECT_EQ(state->browserOf("b"), std::nullopt);
  EXPECT_EQ(state->browserOf("f1"), std::nullopt);  // a favorite: the current Space decides
  state->setSpaceIndex(3);
  EXPECT_EQ(state->browserOf("f1"), sidebar::BrowserKind::safari);
  // Space 0 holds b, so its answer stays the same even while the Safari Space is current.
  EXPECT_EQ(state->browserOf("b"), std::nullopt);
  state->setSpaceIndex(9);
  // Neither a holding Space nor a valid current one exists here, so there is no browser to report.
  EXPECT_EQ(state->browserOf("ghost"), std::nullopt);
}

}  // namespace
