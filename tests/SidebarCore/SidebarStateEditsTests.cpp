/*
 * Checks the layout edits of SidebarState: moves, merges, pins, renames, folder changes, copies,
 * addresses and favorites. EditsModel builds one fixed layout; a test makes an edit and compares
 * the result as text through layoutShape, or as a whole snapshot when the edit has to be refused.
 * In the move tests the writes counter tells a refusal from an edit that ends in the same layout.
 * New ids come from a counting generator, so they can be spelled out in the expected text. Undo
 * spans moves and merges: drops are wrapped in undoable, while merge records its own step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Base/Ids.hpp"
#include "ModelSupport.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "StateSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;
using Ids = std::vector<std::string>;

namespace {

// The layout every case starts from, as layoutShape writes it.
const std::string start =
    "Default{fav1, fav2, FF[ff1]} Work{wfav} "
    "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
    "B{q1 | u1, S4[v1, v2, v3, v4]} "
    "W{ | w1}";

// In the text form, braces hold a profile's favorites or a Space's pinned and Today lists with a
// bar between them, and brackets hold children, for folders and splits alike. W{ | w1} is a Space
// with nothing pinned. The callbacks capture this, so a model has to stay where it was built.
class EditsModel {
 public:
  EditsModel() {
    ArcLayout layout;
    layout.favoritesByProfile["Default"] = {tab("fav1", "https://fav1/"), tab("fav2"), folder("FF", {tab("ff1")})};
    layout.favoritesByProfile["Work"] = {tab("wfav")};
    layout.spaces = {
        space("A", {tab("p1", "https://p1/", "P1"), folder("PF", {tab("pf1"), folder("PG", {tab("pg1")}), split("PS", {tab("ps1"), tab("ps2")})}, "Folder PF")},
              {tab("t1", "https://t1/", "T1"), split("S", {tab("s1"), tab("s2")}), tab("t2"), folder("TF", {tab("tf1")})}),
        space("B", {tab("q1")}, {tab("u1"), split("S4", {tab("v1"), tab("v2"), tab("v3"), tab("v4")})}),
        space("W", {}, {tab("w1")}, "Work"),
    };
    data = std::make_shared<SidebarData>(layout);
    state = std::make_unique<SidebarState>(data);
    data->onChange = [this] { ++writes; };
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
    state->onDragStart = [this](const std::string& id) { dragStarted.push_back(id); };
  }

  std::string now() const { return layoutShape(state->layout()); }
  const Node* node(const std::string& id) const { return data->index().find(id); }

  // Declared first, so the counting generator is in place before the constructor body runs and is
  // taken down after the state and the data. The starting layout uses none of its numbers: the
  // first id an edit makes ends in 1.
  base::ScopedIdGenerator ids{base::countingIds()};
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  int writes = 0;
  Ids activated;
  Ids dragStarted;
};

class EditsTest : public ::testing::Test, public EditsModel {};

TEST_F(EditsTest, TheStartingLayoutIsAsWritten) { EXPECT_EQ(now(), start); }

// --- move ---

struct MoveCase {
  std::string name;
  std::string id;
  Drop target;
  std::string after;  // "" for unchanged
};

// A tab of a split stands for the split as a before or after target, so such a drop cannot put a
// tab into it. A target that is gone, or a tab used as a folder, falls back to the top of the
// current Today. Dragging s1 out of S[s1, s2] leaves one tab, so s2 replaces S; S4 without v2 has
// three and stays a split. Favorite drops go to the current Space's profile, Default here, so wfav
// is not found there and t2 goes to the end.
TEST_F(EditsTest, MoveToEveryKindOfTarget) {
  for (const auto& c : std::vector<MoveCase>{
           {"before a tab in another Space", "u1", Drop::before("t2"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], u1, t2, TF[tf1]} "
            "B{q1 | S4[v1, v2, v3, v4]} W{ | w1}"},
           {"before a tab in a split goes before the split", "t2", Drop::before("s2"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, t2, S[s1, s2], TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"after a tab in a split goes after the split", "t1", Drop::after("s1"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | S[s1, s2], t1, t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"after a tab inside a pinned folder", "w1", Drop::after("pf1"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, w1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | }"},
           {"one tab out of a split of two leaves a plain tab", "s1", Drop::todayTop(1),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, s2, t2, TF[tf1]} "
            "B{q1 | s1, u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"into a folder at its end", "t2", Drop::into("PF"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2], t2] | t1, S[s1, s2], TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"into a nested folder", "u1", Drop::into("PG"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1, u1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a folder into a Today folder", "PG", Drop::into("TF"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1, PG[pg1]]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"into a tab lands at the top of the current Today", "u1", Drop::into("t2"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | u1, t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a target that vanished: the top of the current Today", "q1", Drop::after("gone"),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | q1, t1, S[s1, s2], t2, TF[tf1]} "
            "B{ | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a pinned folder to the top of another Today", "PF", Drop::todayTop(1),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1 | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | PF[pf1, PG[pg1], PS[ps1, ps2]], u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a favorite to the end of a pinned list", "fav1", Drop::pinnedEnd(1),
            "Default{fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1, fav1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a tab inside a favorites folder", "ff1", Drop::todayTop(2),
            "Default{fav1, fav2, FF[]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | ff1, w1}"},
           {"to the end of the favorites", "t1", Drop::favorite(),
            "Default{fav1, fav2, FF[ff1], t1} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"before a favorite", "v2", Drop::favorite("fav1"),
            "Default{v2, fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v3, v4]} W{ | w1}"},
           {"before a favorite not in the list: at the end", "t2", Drop::favorite("wfav"),
            "Default{fav1, fav2, FF[ff1], t2} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a favorite within its own list", "fav2", Drop::favorite("fav1"),
            "Default{fav2, fav1, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
           {"a favorite to the end of its own list", "fav1", Drop::favorite(),
            "Default{fav2, FF[ff1], fav1} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1}"},
       }) {
    EditsModel fresh;
    ASSERT_EQ(fresh.now(), start);
    // A move into a folder unfolds it: one more write.
    const auto* into = std::get_if<Drop::Into>(&c.target.target);
    // The lookup tells Into("PF"), a folder, from Into("t2"), a tab that sends the move to Today
    // and unfolds nothing. The third write is expected even though a new model has no folded
    // folders.
    const Node* folder = into ? fresh.node(into->folder) : nullptr;
    int writes = folder && folder->isFolder() ? 3 : 2;
    fresh.state->move(c.id, c.target);
    EXPECT_EQ(fresh.now(), c.after) << c.name;
    EXPECT_EQ(fresh.writes, writes) << c.name;
  }
}

// Unlike a vanished target, one that exists but cannot take the node is refused without a
// fallback: Drop::after("gone") ends up in Today, while Drop::before("fav2") does nothing. Tabs
// enter the favorites through Drop::favorite, which takes no folder.
TEST_F(EditsTest, MovesThatCannotBeMadeLeaveTheLayoutExactlyAsItWas) {
  for (const auto& c : std::vector<MoveCase>{
           {"a folder into its own subfolder", "PF", Drop::into("PG"), ""},
           {"a folder before one of its own tabs", "PF", Drop::before("ps2"), ""},
           {"a folder after itself", "PF", Drop::after("PF"), ""},
           {"a tab before itself", "t1", Drop::before("t1"), ""},
           {"a split", "S", Drop::todayTop(1), ""},
           {"an unknown id", "zzz", Drop::todayTop(1), ""},
           {"before a favorite", "t1", Drop::before("fav2"), ""},
           {"into a favorites folder", "t1", Drop::into("FF"), ""},
           {"a folder to the favorites", "TF", Drop::favorite(), ""},
           {"a favorite before itself", "fav1", Drop::favorite("fav1"), ""},
           {"to the Today list of a Space that does not exist", "t1", Drop::todayTop(3), ""},
           {"to the pinned list of a negative Space", "t1", Drop::pinnedEnd(-1), ""},
       }) {
    EditsModel fresh;
    Snapshot before = snapshot(*fresh.state);
    fresh.state->move(c.id, c.target);
    EXPECT_EQ(snapshot(*fresh.state), before) << c.name;
    // An equal snapshot would also pass if the node were taken out and put back. Zero writes shows
    // that the refusal comes before the first edit.
    EXPECT_EQ(fresh.writes, 0) << c.name;
  }
}

TEST_F(EditsTest, MoveWithNowhereToFallBackKeepsTheNode) {
  // The favorite would fall back to a Today list, but there is none to take it.
  data->editLayout([](ArcLayout& layout) { layout.spaces.clear(); });
  Snapshot before = snapshot(*state);
  state->move("fav1", Drop::before("gone"));
  EXPECT_EQ(snapshot(*state), before);

  EditsModel negative;
  negative.state->setSpaceIndex(-1);
  Snapshot negativeBefore = snapshot(*negative.state);
  // t2 is a tab, so the move needs the current Today to fall back to. Index -1 gives none and t1
  // stays put, whereas the index past the end further down is still given a list.
  negative.state->move("t1", Drop::into("t2"));
  EXPECT_EQ(snapshot(*negative.state), negativeBefore);

  // Past the end of the Spaces, the last Space takes it.
  EditsModel past;
  past.state->setSpaceIndex(9);
  past.state->move("t1", Drop::into("t2"));
  EXPECT_EQ(past.now(),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | t1, w1}");
}

TEST_F(EditsTest, MoveIntoAFoldedFolderUnfoldsItAndBeforeARowInsideKeepsItFolded) {
  // The id other names no node and must survive. The first drop lands beside pg1 inside the folded
  // PG and leaves the set alone; the second names PG itself and unfolds it, but not the folded PF
  // around it.
  data->setCollapsed({"PF", "PG", "other"});
  state->move("t1", Drop::before("pg1"));
  EXPECT_EQ(state->collapsed(), (std::set<std::string>{"PF", "PG", "other"}));
  state->move("t2", Drop::into("PG"));
  EXPECT_EQ(state->collapsed(), (std::set<std::string>{"PF", "other"}));
  EXPECT_EQ(shape(state->layout().spaces[0].pinned), "p1, PF[pf1, PG[t1, pg1, t2], PS[ps1, ps2]]");
}

TEST_F(EditsTest, MoveToTheFavoritesOfTheCurrentProfile) {
  state->setSpaceIndex(2);  // profile Work
  state->move("t1", Drop::favorite());
  state->move("t2", Drop::favorite("zzz"));
  EXPECT_EQ(shape(state->layout().favoritesByProfile.at("Work")), "wfav, t1, t2");
  // A profile without favorites gets its list.
  data->editLayout([](ArcLayout& layout) { layout.spaces[2].profile = "Fresh"; });
  // favoritesByProfile has no entry for Fresh yet, so the move has to create it; the at() below
  // would throw otherwise.
  state->move("w1", Drop::favorite());
  EXPECT_EQ(shape(state->layout().favoritesByProfile.at("Fresh")), "w1");
}

TEST_F(EditsTest, MoveKeepsTheNodeWhole) {
  Node before = *node("PF");
  state->move("PF", Drop::after("u1"));
  EXPECT_EQ(*node("PF"), before);
  EXPECT_EQ(state->spaceIndexContaining("ps2"), 1);
}

TEST_F(EditsTest, DropsAreUndoneOneByOne) {
  state->undoable([&] { state->move("t1", Drop::todayTop(1)); });
  // The target does not exist, so PF falls back to the top of Today: a real change, and so a
  // record. The refused move after it adds none, which keeps an undo from being spent on a step
  // that did nothing.
  state->undoable([&] { state->move("PF", Drop::before("zzz-refused-by-no-one")); });
  state->undoable([&] { state->move("PF", Drop::into("PG")); });  // refused: not recorded
  ASSERT_EQ(data->layoutUndo().size(), 2u);
  state->undo();
  state->undo();
  EXPECT_EQ(now(), start);
}

// --- merge ---

struct MergeCase {
  std::string dragged;
  std::string target;
  bool can;
};

// Both ends are checked. The dragged id has to be a tab outside the favorites and not already in
// the target split. The target has to be a tab or a split with room for one more, up to four: S
// with two takes t1, S4 with four does not.
TEST_F(EditsTest, CanMergeOnlyTabsIntoSplitsWithRoom) {
  for (const auto& c : std::vector<MergeCase>{
           {"t1", "u1", true},     // two plain tabs in different Spaces
           {"t1", "s2", true},     // a tab of a split of two
           {"t1", "S", true},      // the split's own row
           {"t2", "pf1", true},    // a plain pinned tab
           {"t1", "v1", false},    // a split of four
           {"t1", "S4", false},
           {"s1", "s2", false},    // already in that split
           {"s1", "S", false},
           {"fav1", "t1", false},  // a favorite cannot be dragged in
           {"TF", "t1", false},    // nor a folder
           {"S", "t1", false},     // nor a split
           {"t1", "TF", false},    // a folder is no target
           {"t1", "t1", false},
           {"t1", "zzz", false},
           {"zzz", "t1", false},
       }) {
    EXPECT_EQ(state->canMerge(c.dragged, c.target), c.can) << c.dragged << " onto " << c.target;
  }
}

TEST_F(EditsTest, MergeOntoAPlainTabMakesASplitInItsPlaceAndShowsTheDraggedTab) {
  // The new split takes the place of u1, with u1 first and t1 after it, and t1 leaves Space A.
  // Both are activated in that order, so the dragged tab ends up selected. The undo record is made
  // without an undoable around the call.
  state->merge("t1", "u1");
  EXPECT_EQ(now(),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | S[s1, s2], t2, TF[tf1]} "
            "B{q1 | 00000000-0000-4000-8000-000000000001[u1, t1], S4[v1, v2, v3, v4]} W{ | w1}");
  EXPECT_EQ(state->selectedTab(), "t1");
  EXPECT_EQ(activated, (Ids{"u1", "t1"}));
  EXPECT_EQ(state->lastSplit(), "t1");
  EXPECT_EQ(data->layoutUndo().size(), 1u);
}

TEST_F(EditsTest, MergeOntoASplitRowJoinsItsEnd) {
  state->merge("u1", "S");
  EXPECT_EQ(shape(state->layout().spaces[0].today), "t1, S[s1, s2, u1], t2, TF[tf1]");
}

TEST_F(EditsTest, MergeThatCannotBeMadeChangesNothing) {
  Snapshot before = snapshot(*state);
  state->merge("t1", "v2");
  state->merge("fav1", "t1");
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_TRUE(activated.empty());
}

// undo uses up the layout records first and turns to the last split when none is left. The first
// undo puts the layout back but leaves lastSplit at t1, so the second has a stale tab to look for
// and must forget it without touching the layout.
TEST_F(EditsTest, AMergeIsUndoneAndThenItsSplitIsNotFoundAgain) {
  state->merge("t1", "u1");
  state->undo();
  EXPECT_EQ(now(), start);
  EXPECT_EQ(state->lastSplit(), "t1");
  activated.clear();
  state->undo();  // no record left: the last split, which no longer holds t1
  EXPECT_EQ(now(), start);
  EXPECT_EQ(state->lastSplit(), std::nullopt);
  EXPECT_TRUE(activated.empty());  // t1 is not live
}

// --- pins, folding, titles ---

struct PinCase {
  std::string id;
  std::string after;
  int writes;
};

// Today tabs go to the end of the pinned list and pinned tabs to the top of Today, out of folders
// and splits too. The container stays even when it runs short: S[s2] keeps one tab and PG[] none,
// where move would replace a split of one by its tab. Folders, splits, favorites and unknown ids
// are left alone without a write.
TEST_F(EditsTest, TogglePinMovesTabsBetweenPinnedAndToday) {
  for (const auto& c : std::vector<PinCase>{
           {"t1", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]], t1 | S[s1, s2], t2, TF[tf1]}", 1},
           {"s1", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]], s1 | t1, S[s2], t2, TF[tf1]}", 1},
           {"tf1", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]], tf1 | t1, S[s1, s2], t2, TF[]}", 1},
           {"pg1", "A{p1, PF[pf1, PG[], PS[ps1, ps2]] | pg1, t1, S[s1, s2], t2, TF[tf1]}", 1},
           {"p1", "A{PF[pf1, PG[pg1], PS[ps1, ps2]] | p1, t1, S[s1, s2], t2, TF[tf1]}", 1},
           {"PF", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}", 0},
           {"S", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}", 0},
           {"fav1", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}", 0},
           {"zzz", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}", 0},
       }) {
    EditsModel fresh;
    fresh.state->togglePin(c.id);
    std::string all = fresh.now();
    // Compares Space A alone: the cut begins at A{ and is as long as the expected text, whose
    // closing brace makes a longer actual section fail.
    EXPECT_EQ(all.substr(all.find("A{"), c.after.size()), c.after) << c.id;
    EXPECT_EQ(fresh.writes, c.writes) << c.id;
  }
}

// The id is not checked against the layout: a toggle adds it to the set or takes it out, and each
// of the three toggles here counts as a write.
TEST_F(EditsTest, ToggleFolderFoldsAndUnfoldsAnyId) {
  state->toggleFolder("PF");
  state->toggleFolder("not-a-folder");
  EXPECT_EQ(state->collapsed(), (std::set<std::string>{"PF", "not-a-folder"}));
  state->toggleFolder("PF");
  EXPECT_EQ(state->collapsed(), (std::set<std::string>{"not-a-folder"}));
  EXPECT_EQ(writes, 3);
}

TEST_F(EditsTest, RenameTrimsTheTitleAndWritesEveryList) {
  // The title a page reports is kept in liveInfo beside the stored one, and a rename has to reach
  // both. Edits of liveInfo do not run onChange, so they add nothing to writes.
  data->editLiveInfo([](auto& info) { info["t2"] = LiveInfo{"https://x/", "Reported"}; });
  const std::uint64_t lists = data->listsRevision();
  state->rename("t2", " \n Shopping \n");
  EXPECT_EQ(node("t2")->title, "Shopping");
  EXPECT_EQ(state->liveInfo().at("t2").title, "Shopping");
  // Every id stands in one place: the node is found and retitled in place,
  // one write, and no list counts as changed.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(data->listsRevision(), lists);

  for (const char* id : {"FF", "ps2", "wfav", "S4"}) state->rename(id, "New");
  for (const char* id : {"FF", "ps2", "wfav", "S4"}) EXPECT_EQ(node(id)->title, "New") << id;

  writes = 0;
  Snapshot before = snapshot(*state);
  // Trimming leaves nothing of this title, so the rename is refused: the node keeps Shopping and
  // nothing is saved.
  state->rename("t2", "  \t \n ");
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_EQ(writes, 0);
}

// An id that stands in several lists (a layout read from an older file) has
// its first node in every list retitled, as the walk of each list finds it.
TEST(EditsRename, AnIdInSeveralListsIsRetitledInEachOfThem) {
  ArcLayout layout;
  layout.favoritesByProfile["Default"] = {tab("x")};
  layout.spaces = {space("A", {tab("x")}, {tab("t1"), folder("F", {tab("x")})}), space("B", {}, {tab("x")})};
  auto data = std::make_shared<SidebarData>(layout);
  SidebarState state(data);
  // Guards the setup: with unique ids, rename would go straight to the node as in the test above.
  // Here x stands in four lists: the favorites, the pinned and Today lists of A, and the Today
  // list of B.
  ASSERT_FALSE(data->index().unique());
  state.rename("x", "Both");
  EXPECT_EQ(state.layout().favoritesByProfile.at("Default")[0].title, "Both");
  EXPECT_EQ(state.layout().spaces[0].pinned[0].title, "Both");
  EXPECT_EQ(state.layout().spaces[0].today[1].children[0].title, "Both");
  EXPECT_EQ(state.layout().spaces[1].today[0].title, "Both");
  EXPECT_NE(state.layout().spaces[0].today[0].title, "Both");
}

// --- folders ---

TEST_F(EditsTest, NewFolderGoesToTheEndOfTheCurrentPinnedList) {
  state->setSpaceIndex(1);
  EXPECT_EQ(state->newFolder("  Reading "), "00000000-0000-4000-8000-000000000001");
  const Node& folder = state->layout().spaces[1].pinned.back();
  EXPECT_EQ(folder.title, "  Reading ");  // taken as given
  EXPECT_TRUE(folder.isFolder());
  EXPECT_EQ(folder.url, std::nullopt);
  EXPECT_FALSE(state->collapsed().contains(folder.id));

  // With three Spaces, 3 is one past the last index, so there is no pinned list to add to and no
  // id comes back.
  state->setSpaceIndex(3);
  Snapshot before = snapshot(*state);
  EXPECT_EQ(state->newFolder("X"), std::nullopt);
  EXPECT_EQ(snapshot(*state), before);
}

TEST_F(EditsTest, NewNestedFolderGoesIntoAPinnedFolderAndUnfoldsIt) {
  data->setCollapsed({"PG", "TF"});
  writes = 0;
  // The parent is looked for in the pinned lists, Space by Space, and each list tried counts as a
  // write. PG is in the first, which gives 1 + 1 with the folded set. TF is in none of them, so
  // three are tried: 3 + 1.
  std::string id = state->newNestedFolder("PG");
  EXPECT_EQ(shape(state->layout().spaces[0].pinned), "p1, PF[pf1, PG[pg1, " + id + "[]], PS[ps1, ps2]]");
  EXPECT_EQ(node(id)->title, "New Folder");
  EXPECT_EQ(state->collapsed(), std::set<std::string>{"TF"});
  EXPECT_EQ(writes, 2);  // the first Space's pinned list, then the folded set

  // Today folders take no nested folder, but unfold all the same.
  writes = 0;
  ArcLayout layout = state->layout();
  // An id comes back even though no folder was made, so the returned id is no proof that a folder
  // exists.
  std::string other = state->newNestedFolder("TF");
  EXPECT_NE(other, id);
  EXPECT_EQ(state->layout(), layout);
  EXPECT_TRUE(state->collapsed().empty());
  EXPECT_EQ(writes, 3 + 1);
}

TEST_F(EditsTest, FoldersNestNoDeeperThanTheLimitByNewFoldersOrDrops) {
  // PF stands at the top of A's pinned list: the first level.
  std::string deepest = "PF";
  std::string second;  // the chain's second level, 63 folders high
  // PF is level 1, so the loop starts at 2 and nests each new folder in the one before. node() is
  // asked each time because newNestedFolder returns an id even when it refuses.
  for (std::size_t level = 2; level <= tree::maxFolderDepth; ++level) {
    std::string made = state->newNestedFolder(deepest);
    ASSERT_NE(node(made), nullptr) << "level " << level;
    deepest = made;
    if (level == 2) second = made;
  }
  ArcLayout full = state->layout();
  EXPECT_EQ(node(state->newNestedFolder(deepest)), nullptr) << "one level more is refused";
  EXPECT_EQ(state->layout(), full);

  struct Case {
    const char* what;
    std::string id;
    Drop target;
    bool moves;
  };
  // The cases run in order on one state and build on each other: t1 enters the deepest folder in
  // the second and is the target in the third. The chain is 63 high, so inside PG, at level 2, it
  // would reach 65 and is refused; inside TF, at level 1, it reaches 64 and fits. PG then fits
  // beside the deepest folder at level 64, since it holds no folder itself.
  const Case cases[] = {
      {"a folder into the deepest folder", "TF", Drop::into(deepest), false},
      {"a tab into the deepest folder", "t1", Drop::into(deepest), true},
      {"a folder beside a tab in the deepest folder", "TF", Drop::before("t1"), false},
      {"the chain into a folder one level down", second, Drop::into("PG"), false},
      {"the chain into a folder at the top of Today", second, Drop::into("TF"), true},
      {"a folder beside the deepest folder", "PG", Drop::after(deepest), true},
  };
  for (const Case& c : cases) {
    ArcLayout before = state->layout();
    state->move(c.id, c.target);
    EXPECT_EQ(state->layout() != before, c.moves) << c.what;
  }
  // t1 travelled inside the chain when that moved into TF, so it is now looked up in Today, with
  // TF as its outermost folder.
  EXPECT_EQ(tree::containersAround(state->layout().spaces[0].today, "t1"), tree::maxFolderDepth);
  // A split there would put t1 one level deeper still.
  EXPECT_FALSE(state->canMerge("t2", "t1"));
}

struct DissolveCase {
  std::string id;
  std::string after;
};

// The children keep their order and their own contents: PF[pf1, PG, PS] becomes pf1, PG, PS, with
// the subfolder and the split still whole. S is a split, not a folder, and stays.
TEST_F(EditsTest, DeleteFolderPutsItsChildrenInItsPlace) {
  for (const auto& c : std::vector<DissolveCase>{
           {"PF", "A{p1, pf1, PG[pg1], PS[ps1, ps2] | t1, S[s1, s2], t2, TF[tf1]}"},
           {"PG", "A{p1, PF[pf1, pg1, PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}"},
           {"TF", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, tf1}"},
           {"S", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}"},
           {"FF", "A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]}"},
       }) {
    EditsModel fresh;
    fresh.data->setCollapsed({c.id});
    fresh.state->deleteFolder(c.id);
    std::string all = fresh.now();
    EXPECT_EQ(all.substr(all.find("A{"), c.after.size()), c.after) << c.id;
    // The folded mark outlives the folder: deleteFolder leaves the set alone, so the id of a
    // dissolved folder is still in it.
    EXPECT_TRUE(fresh.state->collapsed().contains(c.id)) << c.id;
  }
}

TEST_F(EditsTest, TurnIntoSpaceMakesTheFolderASpaceOfTheCurrentProfile) {
  state->setSpaceIndex(2);  // profile Work
  // The children of PF become the pinned list of the new Space, and its Today starts empty. The
  // title is the folder's, but the profile comes from the current Space, not from Space A, which
  // held the folder. The state then shows the new Space, at index 3.
  state->turnIntoSpace("PF");
  EXPECT_EQ(now(),
            "Default{fav1, fav2, FF[ff1]} Work{wfav} A{p1 | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1} "
            "00000000-0000-4000-8000-000000000001{pf1, PG[pg1], PS[ps1, ps2] | }");
  const Space& made = state->layout().spaces.back();
  EXPECT_EQ(made.title, "Folder PF");
  EXPECT_EQ(made.profile, "Work");
  EXPECT_EQ(made.icon, std::nullopt);
  EXPECT_EQ(made.color, std::nullopt);
  EXPECT_FALSE(made.dark);
  EXPECT_EQ(state->spaceIndex(), 3);
}

TEST_F(EditsTest, TurnIntoSpaceOfAFavoritesFolderLeavesNoIdTwice) {
  // ff1 becomes a pinned tab of the new Space, so the folder has to leave the favorites as well.
  // Otherwise ff1 would stand in two lists, and the index could no longer treat its id as naming
  // one place.
  state->turnIntoSpace("FF");
  EXPECT_EQ(now(),
            "Default{fav1, fav2} Work{wfav} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | u1, S4[v1, v2, v3, v4]} W{ | w1} "
            "00000000-0000-4000-8000-000000000001{ff1 | }");
  EXPECT_TRUE(data->index().unique());
}

TEST_F(EditsTest, TurnIntoSpaceOfSomethingElseChangesNothing) {
  for (const char* id : {"t1", "S", "zzz"}) {
    Snapshot before = snapshot(*state);
    state->turnIntoSpace(id);
    EXPECT_EQ(snapshot(*state), before) << id;
  }
}

// --- copies and addresses ---

TEST_F(EditsTest, DuplicatePutsACopyUnderNewIdsRightAfterTheNode) {
  data->editLiveInfo([](auto& info) { info["t1"] = LiveInfo{"https://moved-on/", "Reported"}; });
  state->duplicate("t1");
  const auto& today = state->layout().spaces[0].today;
  ASSERT_EQ(shape(today), "t1, 00000000-0000-4000-8000-000000000001, S[s1, s2], t2, TF[tf1]");
  EXPECT_EQ(today[1].url, "https://moved-on/");  // the page it shows now
  EXPECT_EQ(today[1].title, "T1");               // the stored title
  EXPECT_FALSE(state->live().contains(today[1].id));
  EXPECT_EQ(state->selectedTab(), std::nullopt);

  // The copy goes into the list that holds the node, here the split's own children, so S grows to
  // three tabs.
  state->duplicate("s1");
  EXPECT_EQ(shape(state->layout().spaces[0].today),
            "t1, 00000000-0000-4000-8000-000000000001, S[s1, 00000000-0000-4000-8000-000000000002, s2], t2, TF[tf1]");
  // A folder is copied with its contents, and each node of the copy gets a new id, the folder
  // first (3) and then its child (4). Reusing pg1 would break the uniqueness checked below.
  state->duplicate("PG");
  EXPECT_EQ(shape(state->layout().spaces[0].pinned),
            "p1, PF[pf1, PG[pg1], 00000000-0000-4000-8000-000000000003[00000000-0000-4000-8000-000000000004], "
            "PS[ps1, ps2]]");
  EXPECT_TRUE(data->index().unique());
}

TEST_F(EditsTest, DuplicateOfAFavoriteOrAnUnknownIdAddsNothing) {
  ArcLayout before = state->layout();
  state->duplicate("fav1");
  state->duplicate("ff1");
  state->duplicate("zzz");
  EXPECT_EQ(state->layout(), before);
}

TEST_F(EditsTest, ReplacePinnedURLTakesTheLiveAddressForPinnedTabsAndFavoritesOnly) {
  data->editLiveInfo([](auto& info) {
    info["p1"] = LiveInfo{"https://p1-now/", "Now"};
    info["fav1"] = LiveInfo{"https://fav1-now/", std::nullopt};
    info["t1"] = LiveInfo{"https://t1-now/", std::nullopt};
    info["pf1"] = LiveInfo{std::nullopt, "No address"};
  });
  // p1 is pinned and fav1 is a favorite, so both take the live address; t1 is in Today and keeps
  // its own. Just the address is replaced: p1 is still titled P1 although its page reports Now.
  for (const char* id : {"p1", "fav1", "t1", "pf1"}) state->replacePinnedURL(id);
  EXPECT_EQ(node("p1")->url, "https://p1-now/");
  EXPECT_EQ(node("p1")->title, "P1");
  EXPECT_EQ(node("fav1")->url, "https://fav1-now/");
  EXPECT_EQ(node("t1")->url, "https://t1/");
  EXPECT_EQ(node("pf1")->url, std::nullopt);
}

TEST_F(EditsTest, RemoveFavoriteMakesItTheTopTabOfTheCurrentToday) {
  state->setSpaceIndex(1);
  // Each removed favorite goes to the top of the Today list of B, so ff1, removed second, ends up
  // above wfav. The emptied folder FF and the emptied Work list both stay.
  state->removeFavorite("wfav");  // another profile's favorite
  state->removeFavorite("ff1");
  EXPECT_EQ(now(),
            "Default{fav1, fav2, FF[]} Work{} A{p1, PF[pf1, PG[pg1], PS[ps1, ps2]] | t1, S[s1, s2], t2, TF[tf1]} "
            "B{q1 | ff1, wfav, u1, S4[v1, v2, v3, v4]} W{ | w1}");

  ArcLayout before = state->layout();
  state->removeFavorite("t1");
  state->removeFavorite("zzz");
  EXPECT_EQ(state->layout(), before);
}

TEST_F(EditsTest, RemoveFavoriteWithoutACurrentSpaceKeepsTheFavorite) {
  // A removed favorite becomes a Today tab, and index -1 gives no Today list to take it. Removing
  // it before checking that would lose the tab.
  state->setSpaceIndex(-1);
  Snapshot before = snapshot(*state);
  state->removeFavorite("fav1");
  EXPECT_EQ(snapshot(*state), before);
}

TEST_F(EditsTest, BeginDragNotesTheItemAndTellsTheController) {
  state->beginDrag("t2");
  EXPECT_EQ(state->dragging(), "t2");
  EXPECT_EQ(dragStarted, Ids{"t2"});
}

}  // namespace
