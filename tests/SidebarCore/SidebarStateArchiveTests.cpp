/*
 * Checks how tabs leave Today for the archive and how they come back. They go in through ageing
 * (archiveStale), bulk closing (archiveBelow, clearToday), a single close, or a Closed event;
 * restore and undoClose take an entry out again and use the place it recorded. Entries are
 * appended, so index 0 is the oldest and undoClose starts from the last. ArchiveModel builds a
 * store, a state over it and a manual clock, and its callbacks log saves, activations and closed
 * pages. The table tests build a new model for each row, so rows cannot affect one another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "StateSupport.hpp"
#include "Support/BrowserInput.hpp"

using namespace sidebar;
using namespace sidebar::testing;
using Ids = std::vector<std::string>;

namespace {

// The callbacks capture this, so a model has to stay where it was built. The member initializers
// run before the constructor body, which is why the clock is ready to be passed to the data there.
// The onChange hook is set after the layout is in place, so building the model costs no writes.
class ArchiveModel {
 public:
  // Space 0 "A": pinned [p], today [a, b, S[s1, s2], c, TF[tf]]
  // Space 1 "B": today [d]; favorites [fav].
  ArchiveModel() {
    ArcLayout layout;
    layout.favoritesByProfile["Default"] = {tab("fav")};
    layout.spaces = {
        space("A", {tab("p")}, {tab("a"), tab("b"), split("S", {tab("s1"), tab("s2")}), tab("c"), folder("TF", {tab("tf")})}),
        space("B", {}, {tab("d")}),
    };
    data = std::make_shared<SidebarData>(layout, clock);
    state = std::make_unique<SidebarState>(data);
    data->onChange = [this] { ++writes; };
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
    state->onCloseLive = [this](const std::string& id) { closedLive.push_back(id); };
  }

  std::string today(int space = 0) const { return shape(state->layout().spaces[space].today); }
  Ids archived() const {
    Ids result;
    for (const auto& entry : state->archive()) result.push_back(entry.tab.id);
    return result;
  }

  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(base::Date{100'000});
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  int writes = 0;
  Ids activated;
  Ids closedLive;
};

class ArchiveTest : public ::testing::Test, public ArchiveModel {};

// --- ageing ---

struct StaleCase {
  std::string name;
  std::optional<double> lastActiveAgo;  // seconds before `now`; absent: never stamped
  bool selected;
  bool live;
  bool archived;
};

// Age is measured from the now passed in, 50,000, while closedAt comes from the clock at 100,000,
// so the two cannot be mistaken for each other. The limit itself is still inside: a stamp of
// 46,400 (age 3600) stays, 46,399 goes.
TEST_F(ArchiveTest, StaleTodayTabsAgeIntoTheArchive) {
  const base::Date now{50'000};
  for (const auto& c : std::vector<StaleCase>{
           {"exactly at the limit stays", 3600, false, false, false},
           {"a second past the limit goes", 3601, false, false, true},
           {"never stamped stays and is stamped", std::nullopt, false, false, false},
           {"selected stays at any age", 1e9, true, false, false},
           {"live stays at any age", 1e9, false, true, false},
       }) {
    ArchiveModel fresh;
    if (c.lastActiveAgo) fresh.data->lastActive()["b"] = now.plus(-*c.lastActiveAgo);
    for (const char* other : {"a", "s1", "s2", "c", "tf"}) fresh.data->lastActive()[other] = now;
    if (c.selected) fresh.state->setSelectedTab("b");
    if (c.live) fresh.state->apply({BridgeEvent::Live{testsupport::pageKey("b")}});
    fresh.state->archiveStale(3600, now);
    EXPECT_EQ(fresh.archived(), c.archived ? Ids{"b"} : Ids{}) << c.name;
    if (c.archived) {
      EXPECT_FALSE(fresh.data->lastActive().contains("b")) << c.name;
      // The entry is dated by the clock, when it was closed.
      EXPECT_EQ(fresh.state->archive()[0].closedAt, base::Date{100'000}) << c.name;
      EXPECT_EQ(fresh.today(), "a, S[s1, s2], c, TF[tf]") << c.name;
    } else {
      EXPECT_EQ(fresh.data->lastActive().at("b"), c.lastActiveAgo ? now.plus(-*c.lastActiveAgo) : now) << c.name;
    }
    EXPECT_TRUE(fresh.closedLive.empty()) << c.name;
  }
}

TEST_F(ArchiveTest, AgeingReachesTabsInSplitsAndNeverPinnedTabsOrFavorites) {
  const base::Date old{0};
  for (const char* id : {"p", "fav", "a", "b", "s1", "s2", "c", "tf", "d"}) data->lastActive()[id] = old;
  // The stamps are 1000 seconds old against a limit of 60. d sits in the other Space and goes too,
  // so the check is not confined to the current one.
  state->archiveStale(60, base::Date{1000});
  EXPECT_EQ(archived(), (Ids{"a", "b", "s1", "s2", "c", "d"}));
  EXPECT_EQ(today(), "TF[tf]");  // a tab inside a folder is not taken out
  EXPECT_EQ(shape(state->layout().spaces[0].pinned), "p");
  EXPECT_EQ(data->lastActive().count("p") + data->lastActive().count("fav"), 2u);
  // The tab left in the folder lost its stamp, so the next check stamps it again.
  EXPECT_FALSE(data->lastActive().contains("tf"));
  state->archiveStale(60, base::Date{2000});
  EXPECT_EQ(data->lastActive().at("tf"), base::Date{2000});
  EXPECT_EQ(archived().size(), 6u);
}

// --- bulk closings ---

struct BelowCase {
  std::string id;
  Ids archived;
  std::string today;
};

// A tab in a split stands for its split: below s2 begins after S, so c goes while s1 and s2 stay.
// Below a, the split's tabs are archived one by one and the emptied split disappears. TF closes
// nothing because it is last in the list.
TEST_F(ArchiveTest, ArchiveBelowClosesTheTabsOfTheNodesBelow) {
  const std::string all = "a, b, S[s1, s2], c, TF[tf]";
  for (const auto& c : std::vector<BelowCase>{
           {"s2", {"c"}, "a, b, S[s1, s2], TF[tf]"},  // the whole split stays; a folder's tabs stay
           {"a", {"b", "s1", "s2", "c"}, "a, TF[tf]"},
           {"tf", {}, all},
           {"TF", {}, all},
           {"p", {}, all},
           {"nowhere", {}, all},
       }) {
    ArchiveModel fresh;
    fresh.state->archiveBelow(c.id);
    EXPECT_EQ(fresh.archived(), c.archived) << c.id;
    EXPECT_EQ(fresh.today(), c.today) << c.id;
  }
}

TEST_F(ArchiveTest, ClearTodayGivesEachTabItsOwnEntryAndClosesLiveOnes) {
  state->apply({BridgeEvent::Live{testsupport::pageKey("s1")}});
  state->apply({BridgeEvent::Live{testsupport::pageKey("b")}});
  state->clearToday();
  EXPECT_EQ(archived(), (Ids{"a", "b", "s1", "s2", "c"}));
  // This is the order of the list, not the order in which the pages went live: the event for s1
  // came first.
  EXPECT_EQ(closedLive, (Ids{"b", "s1"}));
  EXPECT_EQ(today(), "TF[tf]");
  // Each tab was at the top of the list as it stood when it left.
  for (const Closed& entry : state->archive()) EXPECT_EQ(entry.todayBefore, TodayBefore{.position = 0}) << entry.tab.id;
  EXPECT_EQ(today(1), "d");
}

TEST_F(ArchiveTest, ClearTodayWithoutACurrentSpaceDoesNothing) {
  state->setSpaceIndex(4);
  Snapshot before = snapshot(*state);
  state->clearToday();
  EXPECT_EQ(snapshot(*state), before);
}

// --- restoring ---

TEST_F(ArchiveTest, RestorePutsTheTabBackWhereItWasAndShowsIt) {
  // c leaves index 3; closing s1 then leaves S[s2], a split with one tab, at index 2. restore(0)
  // takes c, the older entry, and puts it back at 3.
  state->close("c");
  state->close("s1");
  state->setSpaceIndex(1);
  writes = 0;
  state->restore(0);
  EXPECT_EQ(today(), "a, b, S[s2], c, TF[tf]");
  EXPECT_EQ(archived(), Ids{"s1"});
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(state->selectedTab(), "c");
  EXPECT_EQ(activated, Ids{"c"});
  EXPECT_EQ(writes, 2);  // the archive, then the Today list

  // A tab that sat in a split comes back on its own, at the split's place.
  state->restore(0);
  EXPECT_EQ(today(), "a, b, s1, S[s2], c, TF[tf]");
  EXPECT_TRUE(state->archive().empty());
}

// A saved state read back by a later start: the entry keeps only where the
// tab stood, and that is enough to put it back there.
TEST_F(ArchiveTest, RestoreAfterASaveAndALoadPutsEachTabBackAtItsIndex) {
  const std::string before = today();
  for (const std::string id : {"a", "b", "s1", "s2", "c"}) {
    ArchiveModel fresh;
    fresh.state->close(id);
    // The state goes through JSON text into a new one, so whatever an entry needs to find its
    // place has to be in the saved form.
    auto saved = base::decodeJson<SavedState>(compactJson(fresh.state->saved()));
    ASSERT_TRUE(saved) << saved.message();
    SidebarState loaded(*saved);
    loaded.restore(0);
    std::string expected = before;
    if (id == "s1") expected = "a, b, s1, S[s2], c, TF[tf]";  // back on its own, at the split's place
    if (id == "s2") expected = "a, b, s2, S[s1], c, TF[tf]";
    EXPECT_EQ(shape(loaded.layout().spaces[0].today), expected) << id;
  }
}

// Files written before only the place was kept carry the whole list as it
// was; the place is read from it.
TEST_F(ArchiveTest, RestoreFromAnEntrySavedWithTheWholeListUsesItsPlaceInIt) {
  struct Case {
    std::string todayBefore;  // JSON array
    std::string today;        // after the restore
  };
  auto node = [](const std::string& id) { return R"({"id":")" + id + R"(","kind":"tab","title":"","children":[]})"; };
  // With c closed, Today is a, b, S, TF. The old list [x, c] has c at index 1, which gives a, c,
  // b. In the second row c is inside S9, so the index of S9, 2, counts.
  for (const auto& c : std::vector<Case>{
           {"[" + node("x") + "," + node("c") + "]", "a, c, b, S[s1, s2], TF[tf]"},
           {"[" + node("x") + "," + node("y") + R"(,{"id":"S9","kind":"split","title":"","children":[)" + node("c") +
                "]}]",
            "a, b, c, S[s1, s2], TF[tf]"},
           {"[" + node("x") + "]", "c, a, b, S[s1, s2], TF[tf]"},  // not in it: the top
           {"[]", "c, a, b, S[s1, s2], TF[tf]"},
       }) {
    ArchiveModel fresh;
    fresh.state->close("c");
    SavedState saved = fresh.state->saved();
    std::string text = compactJson(saved);
    std::string place = R"("todayPosition":3)";
    // If the field were not in the text, find would give npos and replace would throw, so the test
    // stops here and prints the text.
    ASSERT_NE(text.find(place), std::string::npos) << text;
    text.replace(text.find(place), place.size(), R"("todayBefore":)" + c.todayBefore);
    auto read = base::decodeJson<SavedState>(text);
    ASSERT_TRUE(read) << read.message();
    SidebarState loaded(*read);
    loaded.restore(0);
    EXPECT_EQ(shape(loaded.layout().spaces[0].today), c.today) << c.todayBefore;
  }
}

// Clearing a long list once wrote the list again into every entry.
TEST(ArchiveSize, ClearingALongTodayListSavesEachEntryWithoutTheOthers) {
  ArcLayout layout;
  NodeList today;
  for (int i = 0; i < 300; ++i) today.push_back(tab("t" + std::to_string(i)));
  layout.spaces = {space("A", {}, today)};
  auto data = std::make_shared<SidebarData>(layout);
  SidebarState state(data);
  state.clearToday();
  ASSERT_EQ(state.archive().size(), 300u);
  // Entries that carried the list as it stood would hold 300 + 299 + ... + 1 = 45,150 nodes
  // between them. With just a place, the size of an entry does not depend on the length of the
  // list.
  for (const Closed& entry : state.archive()) {
    std::string text = compactJson(entry);
    EXPECT_EQ(text.find("todayBefore"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("todayPosition":0)"), std::string::npos) << text;
    EXPECT_LT(text.size(), 200u) << text;
  }
}

TEST_F(ArchiveTest, RestoreClampsThePositionToTheShorterTodayList) {
  state->close("b");
  data->editLayout([](ArcLayout& layout) { layout.spaces[0].today = {tab("x")}; });
  state->restore(0);
  EXPECT_EQ(today(), "x, b");
}

TEST_F(ArchiveTest, RestoreIntoASpaceThatIsGoneUsesTheCurrentSpace) {
  state->close("a");
  // Writes a Space index that does not exist straight into the entry. The recorded place, 0, is
  // then used in the current Space, so a lands above d.
  data->editArchive([](std::vector<Closed>& entries) { entries[0].spaceIndex = 9; });
  state->setSpaceIndex(1);
  state->restore(0);
  EXPECT_EQ(today(1), "a, d");
  EXPECT_EQ(state->spaceIndex(), 1);
}

TEST_F(ArchiveTest, RestoreOfATabStillInTheLayoutOnlyShowsIt) {
  // p is pinned, so closing its page makes an archive entry while the node stays in the layout.
  // Restoring must not insert it a second time; it drops the entry, goes to the Space of p and
  // activates it.
  state->apply({BridgeEvent::Live{testsupport::pageKey("p")}});
  state->apply({BridgeEvent::Closed{testsupport::pageKey("p")}});
  ASSERT_EQ(archived(), Ids{"p"});
  ArcLayout before = state->layout();
  state->setSpaceIndex(1);
  state->restore(0);
  EXPECT_EQ(state->layout(), before);
  EXPECT_TRUE(state->archive().empty());
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(activated, Ids{"p"});
}

TEST_F(ArchiveTest, RestoreWithoutACurrentSpaceKeepsTheEntry) {
  state->close("a");
  // The entry comes from Space 0, which still exists, yet nothing is restored without a current
  // Space; 2 is one past the last index. The part after the loop has no Spaces at all, so index 0
  // names none either.
  for (int index : {-1, 2}) {
    state->setSpaceIndex(index);
    Snapshot before = snapshot(*state);
    state->restore(0);
    state->undoClose();
    EXPECT_EQ(snapshot(*state), before) << index;
  }
  data->setLayout(ArcLayout{});
  state->setSpaceIndex(0);
  Snapshot before = snapshot(*state);
  state->restore(0);
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_EQ(archived(), Ids{"a"});
}

TEST_F(ArchiveTest, RestoreOfAnIndexOutsideTheArchiveDoesNothing) {
  state->close("a");
  Snapshot before = snapshot(*state);
  state->restore(1);
  // This is the largest size_t. Adding one to it wraps to 0, so a bounds check written as index +
  // 1 <= size would let it through.
  state->restore(static_cast<std::size_t>(-1));
  EXPECT_EQ(snapshot(*state), before);
}

TEST_F(ArchiveTest, UndoCloseRestoresTheNewestEntriesNewestFirst) {
  Snapshot empty = snapshot(*state);
  state->undoClose();
  EXPECT_EQ(snapshot(*state), empty);

  // a is recorded at 0 and c at 2, its index once a had left. Taking the newest back first means
  // each place is used in the list it was recorded against.
  state->close("a");
  state->close("c");
  state->undoClose();
  EXPECT_EQ(today(), "b, S[s1, s2], c, TF[tf]");
  state->undoClose();
  EXPECT_EQ(today(), "a, b, S[s1, s2], c, TF[tf]");
  EXPECT_EQ(activated, (Ids{"c", "a"}));
}

TEST_F(ArchiveTest, ClearArchiveEmptiesItAndAlwaysSaves) {
  state->clearArchive();
  EXPECT_EQ(writes, 1);
  state->close("a");
  state->close("b");
  // Closing a tab saves as well, so the count starts again here to leave just the write of
  // clearArchive.
  writes = 0;
  state->clearArchive();
  EXPECT_TRUE(state->archive().empty());
  EXPECT_EQ(writes, 1);
}

}  // namespace
