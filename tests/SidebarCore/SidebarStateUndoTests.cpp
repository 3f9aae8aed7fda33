#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Ids.hpp"
#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "StateSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;
using Ids = std::vector<std::string>;

namespace {

class UndoTest : public ::testing::Test {
 protected:
  // Space 0: today [a, b, c, d]; Space 1: today [e].
  UndoTest() {
    ArcLayout layout;
    layout.spaces = {space("A", {}, {tab("a"), tab("b"), tab("c"), tab("d")}), space("B", {}, {tab("e")})};
    data = std::make_shared<SidebarData>(layout);
    state = std::make_unique<SidebarState>(data);
    other = std::make_unique<SidebarState>(data);
    state->onRetile = [this] { ++retiled; };
    other->onRetile = [this] { ++otherRetiled; };
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
    data->onChange = [this] { ++writes; };
  }

  // A drop standing in for a move: the first Today tab goes to the end.
  void rotate(SidebarState& window) {
    window.undoable([&] {
      data->editLayout([](ArcLayout& layout) {
        auto& today = layout.spaces[0].today;
        std::rotate(today.begin(), today.begin() + 1, today.end());
      });
    });
  }
  std::string today(int space = 0) const { return shape(state->layout().spaces[space].today); }

  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  std::unique_ptr<SidebarState> other;  // a second window over the same data
  int retiled = 0;
  int otherRetiled = 0;
  int writes = 0;
  Ids activated;
};

TEST_F(UndoTest, UndoableRecordsOnlyChangesOfTheLayout) {
  state->undoable([] {});
  state->undoable([&] { data->editLayout([](ArcLayout&) {}); });  // written, but equal
  EXPECT_TRUE(data->layoutUndo().empty());
  rotate(*state);
  ASSERT_EQ(data->layoutUndo().size(), 1u);
  EXPECT_EQ(shape(data->layoutUndo()[0].before.spaces[0].today), "a, b, c, d");
  EXPECT_EQ(shape(data->layoutUndo()[0].after.spaces[0].today), "b, c, d, a");
}

TEST_F(UndoTest, UndoReversesTheNewestChangeAndRetilesTheWindow) {
  rotate(*state);
  rotate(*state);
  writes = 0;
  state->undo();
  EXPECT_EQ(today(), "b, c, d, a");
  EXPECT_EQ(retiled, 1);
  EXPECT_EQ(writes, 1);
  state->undo();
  EXPECT_EQ(today(), "a, b, c, d");
  EXPECT_TRUE(data->layoutUndo().empty());
}

TEST_F(UndoTest, TheRecordKeepsTheLastThirtyChanges) {
  for (int i = 0; i < 31; ++i) rotate(*state);
  EXPECT_EQ(data->layoutUndo().size(), 30u);
  for (int i = 0; i < 30; ++i) state->undo();
  EXPECT_EQ(today(), "b, c, d, a");  // as the first change left it
  EXPECT_EQ(retiled, 30);

  // The thirty-first undo goes on to the newest closed tab.
  state->close("b");
  state->undo();
  EXPECT_EQ(today(), "b, c, d, a");
  EXPECT_EQ(retiled, 30);
}

TEST_F(UndoTest, AChangeInOneWindowIsUndoneFromAnother) {
  rotate(*state);
  other->undo();
  EXPECT_EQ(today(), "a, b, c, d");
  EXPECT_EQ(otherRetiled, 1);
  EXPECT_EQ(retiled, 0);
}

TEST_F(UndoTest, AnUnrecordedChangeAfterwardsForgetsTheWholeRecord) {
  base::ScopedIdGenerator ids(base::countingIds());
  rotate(*state);
  rotate(*state);
  state->makeSplit("a", "e", SidebarState::JoinAt::end);  // not recorded; leaves e in a split
  ASSERT_EQ(state->lastSplit(), "e");
  state->undo();
  EXPECT_TRUE(data->layoutUndo().empty());
  EXPECT_EQ(state->lastSplit(), std::nullopt);
  EXPECT_EQ(today(), "c, d, a, e, b");  // the split is taken apart, the moves stay
  EXPECT_EQ(retiled, 0);

  // Without a last split, the newest closed tab comes back.
  rotate(*state);
  data->editLayout([](ArcLayout& layout) { layout.spaces[1].title = "Renamed"; });
  state->close("d");
  state->undo();
  EXPECT_TRUE(data->layoutUndo().empty());
  EXPECT_EQ(today(), "d, a, e, b, c");
}

TEST_F(UndoTest, AClosingAfterASplitIsUndoneFirst) {
  state->makeSplit("a", "b", SidebarState::JoinAt::end);
  state->close("d");  // clears the last split
  state->undo();
  EXPECT_EQ(shape(state->layout().spaces[0].today).substr(36), "[a, b], c, d");
  state->undo();  // nothing left: no record, no split, an empty archive
  EXPECT_EQ(shape(state->layout().spaces[0].today).substr(36), "[a, b], c, d");
}

TEST_F(UndoTest, UndoWithNothingToUndoChangesNothing) {
  Snapshot before = snapshot(*state);
  state->undo();
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_EQ(writes, 0);
}

}  // namespace
