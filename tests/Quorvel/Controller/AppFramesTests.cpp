// Where browser pages go: page areas beside the panels, split columns, and
// placing pages (each placement recorded as our own, so the browser's echo
// of it is not taken for a move).

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"

namespace {

using base::Rect;
using sidebar::Node;
using sidebar::NodeList;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;

Node tab(const std::string& id) { return Node{.id = id, .kind = Node::Kind::tab, .title = id, .url = "https://e.x/" + id}; }
// Children keep the order of the ids given, and that order decides the columns: the first id is
// the leftmost pane. The split's own id is fixed, so a second split in the same layout would share
// it.
Node split(std::vector<std::string> ids) {
  Node node{.id = "SPLIT", .kind = Node::Kind::split, .title = ""};
  for (const auto& id : ids) node.children.push_back(tab(id));
  return node;
}

class AppFramesTest : public ::testing::Test {
 protected:
  // Replaces the first space's list with the given nodes. The state has to be written before the
  // launch, which starts the app from what was saved.
  app::AppDelegate& launchWith(NodeList today) {
    auto state = stateWithSpaces({{"Work", "Default"}});
    state.layout.spaces[0].today = std::move(today);
    harness.writeSaved(state);
    return harness.launch();
  }
  void makeLive(app::AppDelegate& app, std::set<std::string> keys) {
    app.firstState()->data().setLive(std::move(keys));
  }
  // Whether the browser reporting the page at this top-left frame would be
  // taken for the echo of our own placement.
  bool echoes(app::AppDelegate& app, const std::string& key, const Rect& topLeft) {
    // An empty answer from the model means the frame matched a placement of our own; a value means
    // a move. The frame is converted first because the model works in AppKit coordinates, and the
    // time comes from the harness's clock.
    return !app.model().pageFrame(key, app.appKitRect(topLeft), harness.loop.clock().monotonic()).has_value();
  }

  // The test framework builds a new fixture for each test, so no window, placement or saved state
  // carries over.
  AppHarness harness;
};

TEST_F(AppFramesTest, APageAreaIsThePageFrameWidenedOverTheStripWhileTheSidebarIsAway) {
  app::AppDelegate& app = launchWith({});
  auto& window = *app.windows()[0];
  // The strip takes the left 261 of 1440 points, leaving 1179; the top 25 of 900 are kept free,
  // leaving 875.
  EXPECT_EQ(app.browserFrame(&window), Rect(261, 25, 1179, 875));

  struct Case {
    const char* name;
    void (*set)(sidebar::Visibility&);
    bool widened;
  };
  const Case cases[] = {
      {"hidden by hand", [](sidebar::Visibility& v) { v.manuallyHidden = true; }, true},
      {"closed", [](sidebar::Visibility& v) { v.closed = true; }, true},
      {"paused", [](sidebar::Visibility& v) { v.paused = true; }, true},
      {"page minimised", [](sidebar::Visibility& v) { v.pageMinimized = true; }, false},
      {"browser behind", [](sidebar::Visibility& v) { v.browserInFront = false; }, false},
  };
  for (const Case& c : cases) {
    // Start from the defaults each round, or a flag set by an earlier case would still widen the
    // area in a later one.
    window.visibility = sidebar::Visibility{};
    c.set(window.visibility);
    EXPECT_EQ(app.browserFrame(&window), c.widened ? Rect(0, 25, 1440, 875) : Rect(261, 25, 1179, 875)) << c.name;
    // The stored page frame never widens.
    EXPECT_EQ(app.pageArea(), Rect(261, 0, 1179, 875)) << c.name;
  }
  EXPECT_EQ(app.browserFrame(nullptr), std::nullopt);
}

TEST_F(AppFramesTest, SplitPanesTakeEqualWholeColumnsLeavingTheRemainderFree) {
  app::AppDelegate& app = launchWith({split({"A", "B", "C"}), tab("D")});
  auto& window = *app.windows()[0];
  // The stored frame counts y from the bottom, so 0 here becomes 25 from the top in the frames
  // below.
  ASSERT_TRUE(app.model().refit(window.id, Rect(100, 0, 1000, 875)));

  // 1000 / 3 rounds down to 333, so the columns start at 100, 433 and 766. The last ends at 1099,
  // one point short of the area's edge at 1100. D is outside the split and gets the full width.
  EXPECT_EQ(app.frameFor("A"), Rect(100, 25, 333, 875));
  EXPECT_EQ(app.frameFor("B"), Rect(433, 25, 333, 875));
  EXPECT_EQ(app.frameFor("C"), Rect(766, 25, 333, 875));
  EXPECT_EQ(app.frameFor("D"), Rect(100, 25, 1000, 875));

  app.newSidebarWindow();
  auto& other = *app.windows()[1];
  ASSERT_TRUE(app.model().refit(other.id, Rect(100, 0, 1001, 875)));
  // 1001 / 2 and 1000 / 2 both round down to 500, so the second column starts at 100 + 500 = 600
  // in either area.
  EXPECT_EQ(app.slice(1, 2, nullptr), Rect(600, 25, 500, 875));
  EXPECT_EQ(app.slice(1, 2, &window), Rect(600, 25, 500, 875));
}

TEST_F(AppFramesTest, APlacedPageIsRecordedSoItsEchoIsNotAMove) {
  app::AppDelegate& app = launchWith({tab("A")});
  app.model().show("A", app.windows()[0]->id);
  app.place("A");
  EXPECT_TRUE(echoes(app, "A", Rect(261, 25, 1179, 875)));
  EXPECT_FALSE(echoes(app, "A", Rect(300, 25, 1000, 875)));
}

TEST_F(AppFramesTest, APageNoWindowOwnsGoesToTheActiveWindowsArea) {
  app::AppDelegate& app = launchWith({tab("A")});
  app.newSidebarWindow();
  EXPECT_EQ(app.frameFor("A"), app.browserFrame(app.windows()[1].get()));
}

TEST_F(AppFramesTest, PlacingOneWindowsPagesLeavesTheOthersAlone) {
  app::AppDelegate& app = launchWith({tab("A"), tab("B"), tab("C")});
  app.newSidebarWindow();
  auto& first = *app.windows()[0];
  auto& second = *app.windows()[1];
  app.model().show("A", first.id);
  app.model().show("B", second.id);
  // B is live too, so when the first placement skips it, the reason is its owner and not a missing
  // page.
  makeLive(app, {"A", "B", "C"});

  app.placeBrowserWindows(&first);
  Rect firstArea = *app.browserFrame(&first);
  EXPECT_TRUE(echoes(app, "A", firstArea));
  EXPECT_FALSE(echoes(app, "B", firstArea));

  // All windows: every live page.
  app.placeBrowserWindows(nullptr);
  EXPECT_TRUE(echoes(app, "B", *app.browserFrame(&second)));
}

// The page is saved and live, so the missing window alone leaves it without a frame. Both placing
// calls must simply return.
TEST(AppFramesWithoutWindowsTest, NothingIsPlacedWithoutAWindow) {
  AppHarness harness({.screens = ""});
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"A"}));
  app::AppDelegate& app = harness.launch();
  app.firstState()->data().setLive({"A"});
  app.placeBrowserWindows(nullptr);
  app.place("A");
  EXPECT_EQ(app.frameFor("A"), std::nullopt);
  EXPECT_EQ(app.pageArea(), std::nullopt);
}

}  // namespace
