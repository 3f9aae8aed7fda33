/*
 * Exercises the calls of SidebarState that add, rename, style, reorder and delete Spaces, and one
 * that sets the routing rules. The tests drive one window state over shared SidebarData and read
 * back the layout, the archive and the window's current index. Two counters tell the effects
 * apart: one counts runs of the data's onChange, the other runs of the window's own onChange.
 * Archive entries refer to a Space by index, so moving and deleting are checked against the
 * archive as well as the Space order. The deletion tests also re-enter the state from its close
 * hook, where the Spaces shift while a deletion is still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Ids.hpp"
#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

using Ids = std::vector<std::string>;

// A test that needs other Spaces than the four of the constructor calls use(), which replaces both
// data and state; pointers and references taken from the earlier ones must not be kept across that
// call.
class SpacesTest : public ::testing::Test {
 protected:
  // Spaces A (Default), B (Default), C (Work), D (Default); each holds a tab
  // named after it in Today.
  SpacesTest() { use({space("A", {}, {tab("a")}), space("B", {}, {tab("b")}),
                      space("C", {}, {tab("c")}, "Work"), space("D", {}, {tab("d")})}); }

  // The hooks are attached after construction, so the counters start at zero and see only what the
  // test itself does. Set-up made after use(), such as setArchive or editLayout, needs another
  // reset before writes are checked.
  void use(std::vector<Space> spaces, int current = 0) {
    ArcLayout layout;
    layout.spaces = std::move(spaces);
    data = std::make_shared<SidebarData>(layout, clock);
    state = std::make_unique<SidebarState>(data, current);
    writes = 0;
    changes = 0;
    data->onChange = [this] { ++writes; };
    state->onChange = [this] { ++changes; };
  }

  Ids order() const {
    Ids out;
    for (const Space& s : state->layout().spaces) out.push_back(s.id);
    return out;
  }
  std::vector<int> archiveIndices() const {
    std::vector<int> out;
    for (const Closed& entry : state->archive()) out.push_back(entry.spaceIndex);
    return out;
  }
  // One archive entry per given Space index, its tab named "t<index>".
  void archiveNaming(const std::vector<int>& indices) {
    // Indices outside the Spaces are allowed here; tests pass 7 and -1 to see what happens to
    // entries that name no Space.
    std::vector<Closed> archive;
    for (int index : indices) archive.push_back(Closed{.tab = tab("t" + std::to_string(index)), .spaceIndex = index});
    data->setArchive(std::move(archive));
    // Storing the archive is set-up and must not count among the writes a test expects.
    writes = 0;
  }

  // The clock stands at 5000 unless a test moves it, so the closing time of a freshly archived tab
  // can be compared exactly with clock->now(). Every use() hands this same clock to the new data.
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(base::Date{5000});
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  // Runs of the shared data's onChange, whichever window caused them; the next counter belongs to
  // the window in state alone.
  int writes = 0;
  int changes = 0;
};

// The new Space goes to the end, so with three Spaces present the returned index is 3. Its title
// is stored untrimmed, unlike in renameSpace.
TEST_F(SpacesTest, AddSpaceAppendsASpaceOfTheCurrentProfileAndMakesItCurrent) {
  struct Case {
    int current;
    std::string profile;
  };
  // Index 2 is the Work Space, so the new one gets Work. Indices 9 and -1 name no Space, and the
  // profile falls back to Default.
  for (const Case& c : {Case{2, "Work"}, Case{1, "Default"}, Case{9, "Default"}, Case{-1, "Default"}}) {
    SCOPED_TRACE(c.current);
    use({space("A"), space("B"), space("C", {}, {}, "Work")});
    state->setSpaceIndex(c.current);
    // Setting the index runs onChange as well, so the counter restarts here and the 1 expected
    // below belongs to addSpace.
    changes = 0;
    // While this object lives, new ids come from a counter starting at 1, which makes the id of
    // the added Space predictable.
    base::ScopedIdGenerator ids(base::countingIds(1));

    EXPECT_EQ(state->addSpace("  Trip "), 3);

    const Space& added = state->layout().spaces.back();
    // Comparing the whole Space as JSON also catches a field that was filled in unexpectedly, not
    // just wrong values in the three that are named.
    EXPECT_EQ(compactJson(added),
              compactJson(Space{.id = "00000000-0000-4000-8000-000000000001", .title = "  Trip ", .profile = c.profile}));
    EXPECT_EQ(state->spaceIndex(), 3);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(changes, 1);
  }
}

// With no Space to take a profile from, the first one gets Default and index 0.
TEST_F(SpacesTest, AddSpaceOnALayoutWithoutSpacesMakesAndSelectsTheFirst) {
  use({});
  EXPECT_EQ(state->addSpace("First"), 0);
  EXPECT_EQ(state->space()->profile, "Default");
}

TEST_F(SpacesTest, RenameSpaceTrimsAndIgnoresEmptyTitlesAndUnknownIndices) {
  struct Case {
    int index;
    std::string title;
    std::string expected;  // the title of Space 1 afterwards
    int writes;
  };
  // Trimming covers Unicode white space too: the ideographic space and the line separator go,
  // while the double space inside "Two  words" stays. A title that is empty after trimming is
  // ignored without a write, but renaming B to "B" still counts as one. Indices -1 and 4 lie
  // outside the two Spaces.
  const Case cases[] = {
      {1, "  Reading \n", "Reading", 1},
      {1, "\u3000Two  words\u2028", "Two  words", 1},
      {1, "B", "B", 1},
      {1, " \t\n ", "B", 0},
      {1, "", "B", 0},
      {-1, "X", "B", 0},
      {4, "X", "B", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    use({space("A"), space("B", {}, {}, "Work")});
    state->renameSpace(c.index, c.title);
    EXPECT_EQ(state->layout().spaces[1].title, c.expected);
    EXPECT_EQ(state->layout().spaces[0].title, "A");
    EXPECT_EQ(writes, c.writes);
  }
}

TEST_F(SpacesTest, SetSpaceThemeWritesTheColourAndTheDarkFlagSeparately) {
  // The Space gets a colour first, so that passing nullopt below has something to clear.
  data->editLayout([](ArcLayout& layout) { layout.spaces[2].color = RGB{.r = 1, .g = 0, .b = 0}; });
  writes = 0;
  // The watch notes what its function reads, here the layout, and reports whether that was changed
  // afterwards.
  Watch watch([&] { (void)state->layout(); });

  state->setSpaceTheme(2, std::nullopt, true);

  EXPECT_EQ(state->layout().spaces[2].color, std::nullopt);
  EXPECT_TRUE(state->layout().spaces[2].dark);
  // One call costs two writes, the colour and the dark flag, so an observer of the data may run
  // between them and see one without the other.
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(watch.notified());

  state->setSpaceTheme(0, RGB{.r = 0.5, .g = 0.25, .b = 1}, false);
  EXPECT_EQ(state->layout().spaces[0].color, (RGB{.r = 0.5, .g = 0.25, .b = 1}));
  EXPECT_FALSE(state->layout().spaces[0].dark);
  EXPECT_EQ(writes, 4);
}

TEST_F(SpacesTest, SetSpaceIconSetsAndClearsTheIcon) {
  // This icon is a single visible character made of three code points, a person, a joiner and a
  // laptop, so it has to be kept as a whole string.
  state->setSpaceIcon(3, "🧑‍💻");
  EXPECT_EQ(state->layout().spaces[3].icon, "🧑‍💻");
  state->setSpaceIcon(3, std::nullopt);
  EXPECT_EQ(state->layout().spaces[3].icon, std::nullopt);
  EXPECT_EQ(writes, 2);
}

TEST_F(SpacesTest, ThemeAndIconIgnoreIndicesOutsideTheSpaces) {
  const ArcLayout before = state->layout();
  // With four Spaces the last valid index is 3; 4 is the first one past the end.
  for (int index : {-1, 4, 100}) {
    state->setSpaceTheme(index, RGB{.r = 1, .g = 1, .b = 1}, true);
    state->setSpaceIcon(index, "star");
  }
  EXPECT_EQ(state->layout(), before);
  EXPECT_EQ(writes, 0);
}

// The target is the position the Space has after the move, not a gap in the old order. Archive
// entries and the window's index follow their Space to its new place.
TEST_F(SpacesTest, MoveSpaceReordersAndRenumbersTheArchiveAndTheCurrentSpace) {
  struct Case {
    int from, to;
    Ids order;
    std::vector<int> archive;  // entries that named 0, 1, 2, 3, then 7 and -1
    int current;               // the index of B, current before the move
  };
  // In the first case A goes from 0 to 2, so B and C each slide down by one. The entry that named
  // 0 now names 2, 1 becomes 0, 2 becomes 1, and 3 stays. Entries naming 7 or -1 belong to no
  // Space and are left as they are.
  const Case cases[] = {
      {0, 2, {"B", "C", "A", "D"}, {2, 0, 1, 3, 7, -1}, 0},
      {2, 0, {"C", "A", "B", "D"}, {1, 2, 0, 3, 7, -1}, 2},
      {1, 3, {"A", "C", "D", "B"}, {0, 3, 1, 2, 7, -1}, 3},
      {3, 1, {"A", "D", "B", "C"}, {0, 2, 3, 1, 7, -1}, 2},
      {0, 1, {"B", "A", "C", "D"}, {1, 0, 2, 3, 7, -1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    use({space("A"), space("B"), space("C", {}, {}, "Work"), space("D")}, 1);
    archiveNaming({0, 1, 2, 3, 7, -1});
    // A second window on the same data, with its own index.
    SidebarState other(data, 2);
    changes = 0;

    state->moveSpace(c.from, c.to);

    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(archiveIndices(), c.archive);
    EXPECT_EQ(state->spaceIndex(), c.current);
    EXPECT_EQ(state->space()->id, "B");
    // Only the window that made the move adjusts its index. After 1 to 3 the other window still
    // holds 2, which was C and is now D.
    EXPECT_EQ(other.spaceIndex(), 2);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(SpacesTest, MoveSpaceOntoItselfOrOutsideTheSpacesChangesNothing) {
  archiveNaming({0, 1, 2, 3});
  const ArcLayout before = state->layout();
  // A target of 4 is refused rather than read as "to the end"; the last place among four Spaces is
  // 3.
  for (auto [from, to] : {std::pair{1, 1}, {0, 4}, {0, -1}, {-1, 0}, {4, 0}}) {
    state->moveSpace(from, to);
  }
  EXPECT_EQ(state->layout(), before);
  EXPECT_EQ(archiveIndices(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(changes, 0);
}

// Index 9 names no Space, so there is nothing to follow, and the move itself still takes place.
TEST_F(SpacesTest, MoveSpaceInAWindowWithoutACurrentSpaceLeavesItsIndexAlone) {
  state->setSpaceIndex(9);
  state->moveSpace(0, 3);
  EXPECT_EQ(order(), (Ids{"B", "C", "D", "A"}));
  EXPECT_EQ(state->spaceIndex(), 9);
}

TEST_F(SpacesTest, SettingTheRulesIsAWriteEvenWhenTheyAreEqual) {
  std::vector<RoutingRule> rules = {RoutingRule{.hosts = {"news.example"}, .toSpace = true, .spaceID = "C"}};
  state->setRules(rules);
  EXPECT_EQ(state->rules(), rules);
  EXPECT_EQ(state->layout().rules, rules);
  // The same rules again still count as a write, which gives the second of the two expected below.
  state->setRules(rules);
  EXPECT_EQ(writes, 2);
}

// --- Deleting ---

TEST_F(SpacesTest, DeletingASpaceLeavesTheWindowOnTheRightSpace) {
  struct Case {
    std::string name;
    int deleted;
    int current;
    Ids order;
    std::string currentAfter;
  };
  // Only Spaces of the deleted Space's profile can take over. Deleting D at 3 passes over C, which
  // is Work, and lands on B. When another Space was current it stays so by identity: with B gone,
  // D is still current although its index drops from 3 to 2.
  const Case cases[] = {
      {"the current one goes to the nearest before it", 1, 1, {"A", "C", "D"}, "A"},
      {"the nearest before, not the first", 3, 3, {"A", "B", "C"}, "B"},
      {"none before: the first after it", 0, 0, {"B", "C", "D"}, "B"},
      {"another Space stays current", 1, 3, {"A", "C", "D"}, "D"},
      {"a Space of another profile stays current", 1, 2, {"A", "C", "D"}, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use({space("A"), space("B"), space("C", {}, {}, "Work"), space("D")}, c.current);
    // Three Spaces remain after the deletion, so index 3 then names none of them.
    SidebarState other(data, 3);
    changes = 0;

    state->deleteSpace(c.deleted);

    EXPECT_EQ(order(), c.order);
    // The assertion ends the test here when no Space is current, before the next line would follow
    // a null pointer.
    ASSERT_NE(state->space(), nullptr);
    EXPECT_EQ(state->space()->id, c.currentAfter);
    EXPECT_EQ(other.spaceIndex(), 3);  // other windows keep their index
    EXPECT_EQ(changes, 1);
  }
}

// Nothing was current to start from, so the choice goes by the deleted D: C stands nearest before
// it but is Work, hence B.
TEST_F(SpacesTest, DeletingInAWindowWithoutACurrentSpaceChoosesOneOfTheDeletedSpacesProfile) {
  state->setSpaceIndex(9);
  state->deleteSpace(3);
  EXPECT_EQ(state->space()->id, "B");
}

TEST_F(SpacesTest, TheLastSpaceOfAProfileAndUnknownIndicesAreNotDeleted) {
  use({space("A"), space("S", {}, {tab("s")}, "Safari"), space("B"), space("C", {}, {}, "Work")}, 1);
  data->setLive({"s"});
  writes = changes = 0;
  const ArcLayout before = state->layout();
  // S and C are the only Spaces of Safari and Work and must stay, although four Spaces exist in
  // total; -1 and 4 are out of range.
  for (int index : {1, 3, -1, 4}) state->deleteSpace(index);
  // The result is false both for a Space that may not go and for an unknown id, so a caller can't
  // tell the two apart by it.
  EXPECT_FALSE(state->deleteSpaceWithID("S"));
  EXPECT_FALSE(state->deleteSpaceWithID("nowhere"));
  EXPECT_EQ(state->layout(), before);
  // The live tab of S is still live: a refused deletion must not close tabs on the way.
  EXPECT_EQ(state->live(), (std::set<std::string>{"s"}));
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(SpacesTest, DeletingRenumbersTheArchiveAndAppendsEveryTabPinnedFirst) {
  use({space("A"), space("B", {tab("p"), folder("F", {tab("pf")})}, {tab("a"), split("S", {tab("s1"), tab("s2")})}),
       space("C", {}, {}, "Work"), space("D")});
  std::vector<Closed> archive;
  for (int index : {0, 1, 2, 3, 9}) {
    archive.push_back(Closed{.tab = tab("t" + std::to_string(index)), .spaceIndex = index,
                             .todayBefore = TodayBefore{.position = 0}, .closedAt = base::Date{100.0 + index}});
  }
  data->setArchive(archive);
  writes = 0;

  state->deleteSpace(1);

  std::vector<Closed> expected = archive;
  // The entry of the deleted B moves to A at 0 and loses its todayBefore, while its closing time
  // stays 101.
  expected[1] = Closed{.tab = tab("t1"), .spaceIndex = 0, .closedAt = base::Date{101}};
  expected[2].spaceIndex = 1;
  expected[3].spaceIndex = 2;
  // Indices above the deleted one drop by one even when they name no Space, so 9 becomes 8. A move
  // leaves such entries alone.
  expected[4].spaceIndex = 8;
  // The tabs of B follow the old entries, pinned before Today, with folders and splits flattened
  // to their tabs in order. All carry the time of the deletion.
  for (const char* id : {"p", "pf", "a", "s1", "s2"}) {
    expected.push_back(Closed{.tab = tab(id), .spaceIndex = 0, .closedAt = clock->now()});
  }
  EXPECT_EQ(compactJson(state->archive()), compactJson(expected));
  EXPECT_EQ(writes, 2);  // the Spaces, then the archive
}

TEST_F(SpacesTest, DeletingClosesTheLiveTabsInTheBrowserBeforeAnythingIsWritten) {
  use({space("A", {tab("p"), folder("F", {tab("pf")})}, {tab("a"), split("S", {tab("s1"), tab("s2")})}), space("B", {}, {tab("b")})});
  data->setLive({"pf", "s1", "b"});
  data->setLiveInfo({{"pf", LiveInfo{.title = "Pinned"}}, {"b", LiveInfo{.title = "Other"}}});
  writes = 0;
  std::vector<std::pair<std::string, int>> closed;
  // Recording the write count along with the id shows when the hook ran: 0 means nothing had been
  // written yet.
  state->onCloseLive = [&](const std::string& id) { closed.emplace_back(id, writes); };

  state->deleteSpace(0);

  EXPECT_EQ(closed, (std::vector<std::pair<std::string, int>>{{"pf", 0}, {"s1", 0}}));
  EXPECT_EQ(state->live(), (std::set<std::string>{"b"}));
  EXPECT_EQ(state->liveInfo().size(), 1u);
  EXPECT_TRUE(state->liveInfo().contains("b"));
  // All five tabs of A are archived, live or not; only the two live ones went through the hook.
  ASSERT_EQ(state->archive().size(), 5u);
  EXPECT_EQ(state->archive()[1].tab.id, "pf");
}

TEST_F(SpacesTest, DeletingClearsASelectionThatLeftWithTheSpace) {
  struct Case {
    std::string selected;
    std::optional<std::string> after;
  };
  // The window stands on B, which is deleted. A tab in A and a favorite survive as the selection,
  // while "gone", which is in no list, is cleared just like the tab of B.
  for (const Case& c : {Case{"b", std::nullopt}, Case{"a", "a"}, Case{"fav", "fav"}, Case{"gone", std::nullopt}}) {
    SCOPED_TRACE(c.selected);
    use({space("A", {}, {tab("a")}), space("B", {}, {tab("b")})}, 1);
    data->editLayout([](ArcLayout& layout) { layout.favoritesByProfile["Default"] = {tab("fav")}; });
    state->setSelectedTab(c.selected);
    state->deleteSpace(1);
    EXPECT_EQ(state->selectedTab(), c.after);
  }
}

TEST_F(SpacesTest, AHookThatMovesTheSpaceMeanwhileStillDeletesThatSpace) {
  use({space("A", {}, {tab("a1"), tab("a2")}), space("B", {}, {tab("b")}), space("C", {}, {tab("c")})});
  archiveNaming({0, 1, 2});
  data->setLive({"a1", "a2"});
  bool moved = false;
  state->onCloseLive = [&](const std::string&) {
    // Two tabs are live, so the hook can run more than once; the flag limits the move to the first
    // run. A second move would take away whichever Space stands at 0 by then.
    if (!std::exchange(moved, true)) state->moveSpace(0, 2);  // B, C, A
  };

  state->deleteSpace(0);

  EXPECT_EQ(order(), (Ids{"B", "C"}));
  Ids archived;
  for (const Closed& entry : state->archive()) archived.push_back(entry.tab.id);
  EXPECT_EQ(archived, (Ids{"t0", "t1", "t2", "a1", "a2"}));
  // The move turns the entries 0, 1, 2 into 2, 0, 1. Deleting A, now at 2, sends its entry t0 and
  // its tabs a1 and a2 to B at 0, while t1 stays on B and t2 on C at 1.
  EXPECT_EQ(archiveIndices(), (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(SpacesTest, AHookThatDeletesTheSameSpaceLeavesEachTabArchivedOnce) {
  use({space("A", {}, {tab("a1"), tab("a2")}), space("B", {}, {tab("b")})});
  data->setLive({"a1", "a2"});
  // Index 0 names A until A is gone and B from then on. B is then the last Space of its profile
  // and therefore can't be deleted by a repeated call.
  state->onCloseLive = [&](const std::string&) { state->deleteSpace(0); };

  state->deleteSpace(0);

  EXPECT_EQ(order(), Ids{"B"});
  Ids archived;
  for (const Closed& entry : state->archive()) archived.push_back(entry.tab.id);
  EXPECT_EQ(archived, (Ids{"a1", "a2"}));
  EXPECT_TRUE(state->live().empty());
}

TEST_F(SpacesTest, DeletingByIdActsOnTheSpaceThatWasConfirmedWhereverItStandsNow) {
  // The user confirmed deleting B at index 1; meanwhile the Spaces moved.
  state->moveSpace(1, 3);
  // Index 1 now holds C, so the old index would point at the wrong Space; only the id still finds
  // B.
  ASSERT_EQ(order(), (Ids{"A", "C", "D", "B"}));
  EXPECT_TRUE(state->deleteSpaceWithID("B"));
  EXPECT_EQ(order(), (Ids{"A", "C", "D"}));
}

}  // namespace
