/*
 * Checks what a write to SidebarData sets off: a notice to observers of the field, a run of
 * onChange, and a new lists revision. The first half is one parameterized test: a table row
 * supplies a read, which decides what is observed, and a write, which is made once after onChange
 * has been installed. The plain tests after it cover the starting values, the clock, and a hook
 * that swaps itself out. The last test runs a second table against listsRevision(), the number by
 * which a view learns that ids or their order may have changed.
 */
#include "SidebarCore/SidebarData.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ModelSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// Builds the value anew on each call from fixed ids, so two calls compare equal. The rows that
// write an equal layout depend on that.
ArcLayout twoSpaces() {
  return ArcLayout{.spaces = {space("S1", {tab("p")}, {tab("t")}), space("S2")}};
}

// One write to the shared data, what it should tell observers of the field it
// writes, and whether it runs the data's onChange (the debounced save).
struct WriteCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and made of letters
  // and digits, as GoogleTest requires.
  std::string name;
  // Runs inside the Watch, so it must read just the field under test; reading a second field would
  // mix that field's notices into the result.
  std::function<void(const SidebarData&)> read;
  std::function<void(SidebarData&)> write;
  bool notifies;
  bool runsOnChange;
};

class SidebarDataWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SidebarDataWrites, NotifyObserversAndRunOnChangeExactlyAsTheFieldSays) {
  const WriteCase& c = GetParam();
  SidebarData data(twoSpaces());
  // These values give the later rows their meaning: setCollapsed({"F"}) and setLive({"t"}) repeat
  // what is stored here, and erasing "t" from the live set is a real change. They are written
  // before onChange is set, so they do not count.
  data.setCollapsed({"F"});
  data.setLive({"t"});
  data.setLiveInfo({{"t", LiveInfo{.title = "T"}}});
  int changes = 0;
  data.onChange = [&] { ++changes; };
  Watch watch([&] { c.read(data); });

  c.write(data);

  EXPECT_EQ(watch.notified(), c.notifies);
  EXPECT_EQ(changes, c.runsOnChange ? 1 : 0);
}

// Equality silences the observers but not the save: an equal setLayout gives no notice and still
// runs onChange. An edit made through a callback notifies even when the callback changes nothing.
// The live set and live info notify without saving, and lastActive and layoutUndo, changed through
// a returned reference, do neither.
INSTANTIATE_TEST_SUITE_P(
    EachField, SidebarDataWrites,
    ::testing::Values(
        WriteCase{"layoutEqual", [](const SidebarData& d) { (void)d.layout(); },
                  [](SidebarData& d) { d.setLayout(twoSpaces()); }, false, true},
        WriteCase{"layoutDifferent", [](const SidebarData& d) { (void)d.layout(); },
                  [](SidebarData& d) { d.setLayout(ArcLayout{}); }, true, true},
        WriteCase{"layoutSpaceTitleInPlace", [](const SidebarData& d) { (void)d.layout(); },
                  [](SidebarData& d) { d.editLayout([](ArcLayout& l) { l.spaces[0].title = "Work"; }); },
                  true, true},
        WriteCase{"layoutListWrittenUnchanged", [](const SidebarData& d) { (void)d.layout(); },
                  [](SidebarData& d) { d.editLayout([](ArcLayout&) {}); }, true, true},
        WriteCase{"collapsedEqual", [](const SidebarData& d) { (void)d.collapsed(); },
                  [](SidebarData& d) { d.setCollapsed({"F"}); }, false, true},
        WriteCase{"collapsedInPlace", [](const SidebarData& d) { (void)d.collapsed(); },
                  [](SidebarData& d) { d.editCollapsed([](auto& s) { s.insert("G"); }); }, true, true},
        WriteCase{"archiveEqual", [](const SidebarData& d) { (void)d.archive(); },
                  [](SidebarData& d) { d.setArchive({}); }, false, true},
        WriteCase{"archiveAppended", [](const SidebarData& d) { (void)d.archive(); },
                  [](SidebarData& d) { d.editArchive([](auto& a) { a.push_back(Closed{.tab = tab("x")}); }); },
                  true, true},
        WriteCase{"liveEqual", [](const SidebarData& d) { (void)d.live(); },
                  [](SidebarData& d) { d.setLive({"t"}); }, false, false},
        WriteCase{"liveInPlace", [](const SidebarData& d) { (void)d.live(); },
                  [](SidebarData& d) { d.editLive([](auto& s) { s.erase("t"); }); }, true, false},
        WriteCase{"liveInfoInPlace", [](const SidebarData& d) { (void)d.liveInfo(); },
                  [](SidebarData& d) { d.editLiveInfo([](auto& m) { m["t"].url = "https://t.example/"; }); },
                  true, false},
        WriteCase{"lastActive", [](const SidebarData& d) { (void)d.lastActive(); },
                  [](SidebarData& d) { d.lastActive()["t"] = base::Date{5}; }, false, false},
        WriteCase{"layoutUndo", [](const SidebarData& d) { (void)d.layoutUndo(); },
                  [](SidebarData& d) { d.layoutUndo().push_back({ArcLayout{}, twoSpaces()}); }, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(SidebarData, StartsWithTheGivenLayoutAndEverythingElseEmpty) {
  SidebarData data(twoSpaces());
  EXPECT_EQ(data.layout(), twoSpaces());
  EXPECT_TRUE(data.collapsed().empty());
  EXPECT_TRUE(data.archive().empty());
  EXPECT_TRUE(data.live().empty());
  EXPECT_TRUE(data.liveInfo().empty());
  EXPECT_TRUE(data.lastActive().empty());
  EXPECT_TRUE(data.layoutUndo().empty());
  EXPECT_FALSE(data.onChange);
}

TEST(SidebarData, UsesTheClockItIsGiven) {
  auto clock = std::make_shared<base::ManualClock>(base::Date{1000});
  SidebarData data(ArcLayout{}, clock);
  // The data shares the clock and does not copy its time at construction: 1000 then, advanced by
  // 5, reads as 1005.
  clock->advance(5);
  EXPECT_EQ(data.clock().now(), base::Date{1005});
}

// Assigning to onChange from inside it replaces the function that is running, so the data has to
// keep the running one alive until it returns. The first write counts in first and installs the
// second hook; the second write counts in second alone.
TEST(SidebarData, AHookMayReplaceItselfWhileItRuns) {
  SidebarData data(ArcLayout{});
  int first = 0;
  int second = 0;
  data.onChange = [&] {
    ++first;
    data.onChange = [&] { ++second; };
  };
  data.setCollapsed({"a"});
  data.setCollapsed({"b"});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace

// Views take a list whose revision they saw before as holding the same ids
// in the same order; every write that may change that must renumber the
// lists, and a change of a node's fields in place must not.
TEST(SidebarData, TheListsRevisionChangesWithEveryWriteThatMayMoveANodeAndOnlyThen) {
  struct Case {
    const char* what;
    std::function<void(SidebarData&)> write;
    bool renumbers;
  };
  const Case cases[] = {
      {"a layout set, even an equal one", [](SidebarData& d) { d.setLayout(twoSpaces()); }, true},
      {"the layout edited", [](SidebarData& d) { d.editLayout([](ArcLayout& l) { l.spaces[1].today.push_back(tab("n")); }); },
       true},
      {"a list edited",
       [](SidebarData& d) { d.editSpaceList(0, NodeIndex::List::today, [](NodeList& l) { l.push_back(tab("n")); }); },
       true},
      {"a list edited at one place",
       [](SidebarData& d) {
         d.editSpaceListAt(0, NodeIndex::List::today, [](NodeList& l) {
           l.insert(l.begin(), tab("n"));
           return NodeIndex::Place{};
         });
       },
       true},
      {"a node's title changed in place",
       [](SidebarData& d) { EXPECT_TRUE(d.editNodeFields("t", [](Node& n) { n.title = "New"; })); }, false},
      {"the folded folders changed", [](SidebarData& d) { d.setCollapsed({"x"}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SidebarData data(twoSpaces());
    const std::uint64_t before = data.listsRevision();
    EXPECT_NE(before, 0u);
    c.write(data);
    // Compares for difference, not for growth: a view needs to know just that the number is not
    // the one it saw.
    EXPECT_EQ(data.listsRevision() != before, c.renumbers);
  }
  // Two stores never share a number, so a view moved from one to the other
  // compares the ids.
  EXPECT_NE(SidebarData(twoSpaces()).listsRevision(), SidebarData(twoSpaces()).listsRevision());
}
