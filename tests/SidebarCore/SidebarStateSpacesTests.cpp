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

class SpacesTest : public ::testing::Test {
 protected:
  // Spaces A (Default), B (Default), C (Work), D (Default); each holds a tab
  // named after it in Today.
  SpacesTest() { use({space("A", {}, {tab("a")}), space("B", {}, {tab("b")}),
                      space("C", {}, {tab("c")}, "Work"), space("D", {}, {tab("d")})}); }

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
    std::vector<Closed> archive;
    for (int index : indices) archive.push_back(Closed{.tab = tab("t" + std::to_string(index)), .spaceIndex = index});
    data->setArchive(std::move(archive));
    writes = 0;
  }

  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(base::Date{5000});
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  int writes = 0;
  int changes = 0;
};

TEST_F(SpacesTest, AddSpaceAppendsASpaceOfTheCurrentProfileAndMakesItCurrent) {
  struct Case {
    int current;
    std::string profile;
  };
  for (const Case& c : {Case{2, "Work"}, Case{1, "Default"}, Case{9, "Default"}, Case{-1, "Default"}}) {
    SCOPED_TRACE(c.current);
    use({space("A"), space("B"), space("C", {}, {}, "Work")});
    state->setSpaceIndex(c.current);
    changes = 0;
    base::ScopedIdGenerator ids(base::countingIds(1));

    EXPECT_EQ(state->addSpace("  Trip "), 3);

    const Space& added = state->layout().spaces.back();
    EXPECT_EQ(compactJson(added),
              compactJson(Space{.id = "00000000-0000-4000-8000-000000000001", .title = "  Trip ", .profile = c.profile}));
    EXPECT_EQ(state->spaceIndex(), 3);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(changes, 1);
  }
}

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
  data->editLayout([](ArcLayout& layout) { layout.spaces[2].color = RGB{.r = 1, .g = 0, .b = 0}; });
  writes = 0;
  Watch watch([&] { (void)state->layout(); });

  state->setSpaceTheme(2, std::nullopt, true);

  EXPECT_EQ(state->layout().spaces[2].color, std::nullopt);
  EXPECT_TRUE(state->layout().spaces[2].dark);
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(watch.notified());

  state->setSpaceTheme(0, RGB{.r = 0.5, .g = 0.25, .b = 1}, false);
  EXPECT_EQ(state->layout().spaces[0].color, (RGB{.r = 0.5, .g = 0.25, .b = 1}));
  EXPECT_FALSE(state->layout().spaces[0].dark);
  EXPECT_EQ(writes, 4);
}

TEST_F(SpacesTest, SetSpaceIconSetsAndClearsTheIcon) {
  state->setSpaceIcon(3, "🧑‍💻");
  EXPECT_EQ(state->layout().spaces[3].icon, "🧑‍💻");
  state->setSpaceIcon(3, std::nullopt);
  EXPECT_EQ(state->layout().spaces[3].icon, std::nullopt);
  EXPECT_EQ(writes, 2);
}

TEST_F(SpacesTest, ThemeAndIconIgnoreIndicesOutsideTheSpaces) {
  const ArcLayout before = state->layout();
  for (int index : {-1, 4, 100}) {
    state->setSpaceTheme(index, RGB{.r = 1, .g = 1, .b = 1}, true);
    state->setSpaceIcon(index, "star");
  }
  EXPECT_EQ(state->layout(), before);
  EXPECT_EQ(writes, 0);
}

TEST_F(SpacesTest, MoveSpaceReordersAndRenumbersTheArchiveAndTheCurrentSpace) {
  struct Case {
    int from, to;
    Ids order;
    std::vector<int> archive;  // entries that named 0, 1, 2, 3, then 7 and -1
    int current;               // the index of B, current before the move
  };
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
    SidebarState other(data, 2);
    changes = 0;

    state->moveSpace(c.from, c.to);

    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(archiveIndices(), c.archive);
    EXPECT_EQ(state->spaceIndex(), c.current);
    EXPECT_EQ(state->space()->id, "B");
    EXPECT_EQ(other.spaceIndex(), 2);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(SpacesTest, MoveSpaceOntoItselfOrOutsideTheSpacesChangesNothing) {
  archiveNaming({0, 1, 2, 3});
  const ArcLayout before = state->layout();
  for (auto [from, to] : {std::pair{1, 1}, {0, 4}, {0, -1}, {-1, 0}, {4, 0}}) {
    state->moveSpace(from, to);
  }
  EXPECT_EQ(state->layout(), before);
  EXPECT_EQ(archiveIndices(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(changes, 0);
}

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
  state->setRules(rules);
  EXPECT_EQ(writes, 2);
}

}  // namespace
