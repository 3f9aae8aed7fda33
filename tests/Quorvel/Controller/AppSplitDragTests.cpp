// A tab dragged from a sidebar onto the browser page: when the overlay is
// offered, the preview of the split to come (the page's browser windows
// moved aside, as placements of our own), putting them back, and the split
// a drop makes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvel/AppSupport.hpp"

namespace {

using app::AppDelegate;
using base::Point;
using base::Rect;
using sidebar::BridgeCommand;
using sidebar::Node;
using sidebar::NodeList;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;
using testsupport::splitDropOf;

// The title is derived from the id, so the row for "B" reads "Tab B", the text the window test
// below searches the panel for.
Node tab(const std::string& id) {
  return Node{.id = id, .kind = Node::Kind::tab, .title = "Tab " + id, .url = "https://example.com/" + id};
}
// Every child becomes a plain tab made by `tab`, so groups never nest. Kinds other than a folder
// get an empty title.
Node group(const std::string& id, Node::Kind kind, std::vector<std::string> ids) {
  Node node{.id = id, .kind = kind, .title = kind == Node::Kind::folder ? "Folder" : ""};
  for (const auto& child : ids) node.children.push_back(tab(child));
  return node;
}
// The id is fixed, so a setup can hold one split at most; "S" is also what the case that drags a
// whole split names.
Node split(std::vector<std::string> ids) { return group("S", Node::Kind::split, std::move(ids)); }

// The defaults describe the usual start: A selected and open in a browser. A setup with a larger
// split therefore has only A open unless it names more live keys.
struct Given {
  NodeList today;
  std::optional<std::string> selected = "A";
  std::set<std::string> live = {"A"};
};

// Launches over one Space of `setup.today`, with the selected tab and the
// live pages given; every command finds a browser.
AppDelegate& launch(AppHarness& harness, const Given& setup) {
  auto saved = stateWithSpaces({{"Work", "Default"}});
  saved.layout.spaces[0].today = setup.today;
  harness.writeSaved(saved);
  AppDelegate& app = harness.launch();
  harness.link->answer = true;
  app.firstState()->data().setLive(setup.live);
  app.firstState()->setSelectedTab(setup.selected);
  // Drops the commands the launch and the selection sent, so that a test counts only those its own
  // steps cause.
  harness.link->take();
  return app;
}

// The place commands sent since the last look, in order.
std::vector<BridgeCommand::Place> places(AppHarness& harness) {
  // Taking empties the link's queue: a second call sees only newer commands, and commands other
  // than placements are lost with it. A bare call serves to clear the queue.
  std::vector<BridgeCommand::Place> out;
  for (const auto& handoff : harness.link->take()) {
    if (!handoff.command) continue;
    if (const auto* place = std::get_if<BridgeCommand::Place>(&handoff.command->command)) out.push_back(*place);
  }
  return out;
}

TEST(AppSplitDragTest, TheOverlayIsOfferedOnlyForATabThatCanJoinTheSelectedOpenPage) {
  struct Case {
    const char* name;
    Given setup;
    std::string dragged;
    bool libraryOpen = false;
    // Counts the panes before the drop: 1 for a single page, 2 or 3 for a split. A split of 4 has
    // no room for a fifth, so it expects 0, as do the tabs that cannot join.
    int panes = 0;  // 0: no overlay
  };
  const std::vector<Case> cases{
      {"a plain tab beside a single page", {{tab("A"), tab("B")}}, "B", false, 1},
      {"the selected tab itself", {{tab("A"), tab("B")}}, "A"},
      {"a folder", {{tab("A"), group("F", Node::Kind::folder, {"C"})}}, "F"},
      {"a split", {{tab("A"), split({"C", "D"})}}, "S"},
      {"a tab already in a split", {{tab("A"), split({"C", "D"})}}, "C"},
      {"a tab that is gone", {{tab("A")}}, "Z"},
      {"while the selected tab is not open", {{tab("A"), tab("B")}, "A", {}}, "B"},
      {"while nothing is selected", {{tab("A"), tab("B")}, std::nullopt, {"A"}}, "B"},
      {"while the Library is open", {{tab("A"), tab("B")}}, "B", true},
      {"beside a split of 2", {{split({"A", "C"}), tab("B")}, "A", {"A", "C"}}, "B", false, 2},
      {"beside a split of 3", {{split({"A", "C", "D"}), tab("B")}}, "B", false, 3},
      {"beside a split of 4", {{split({"A", "C", "D", "E"}), tab("B")}}, "B"},
  };
  for (const Case& c : cases) {
    // Each case launches afresh, so an overlay, a drag or an open Library from one case cannot
    // reach the next.
    AppHarness harness;
    AppDelegate& app = launch(harness, c.setup);
    if (c.libraryOpen) app.showLibrary(*app.firstState(), app::LibraryRequest::open);
    app.firstState()->beginDrag(c.dragged);
    EXPECT_EQ(splitDropOf(app).isOpen(), c.panes > 0) << c.name;
    // The pane count and the frame are compared only while the overlay is open.
    if (!splitDropOf(app).isOpen()) continue;
    EXPECT_EQ(splitDropOf(app).view()->panes(), c.panes) << c.name;
    // Over the page beside the panel.
    EXPECT_EQ(splitDropOf(app).panel()->frame(), app.pageArea()) << c.name;
  }
}

class AppSplitPreviewTest : public ::testing::Test {
 protected:
  // Gives the first window a page starting at x 100, shows every live key in it and begins
  // dragging B, so each setup must contain a tab "B". The checks are EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  AppDelegate& launchOver(const Given& setup, double pageWidth) {
    AppDelegate& app = launch(*harness, setup);
    // The model measures y from the bottom of the screen, place commands from the top. On a screen
    // 900 high, a page at y 0 and 875 high is sent as y 900 - 875 = 25.
    EXPECT_TRUE(app.model().refit(app.windows()[0]->id, Rect(100, 0, pageWidth, 875)));
    for (const std::string& key : setup.live) app.model().show(key, app.windows()[0]->id);
    app.firstState()->beginDrag("B");
    EXPECT_TRUE(splitDropOf(app).isOpen());
    harness->link->take();
    return app;
  }
  app::DropView& view() { return *splitDropOf(*harness->app).view(); }
  // Whether the browser reporting the page there would be taken for the
  // echo of our own placement.
  bool echoes(const std::string& key, const Rect& topLeft) {
    AppDelegate& app = *harness->app;
    // An empty answer means the model did not take the report as a move by the user. The harness's
    // clock supplies the time of the report.
    return !app.model().pageFrame(key, app.appKitRect(topLeft), harness->loop.clock().monotonic()).has_value();
  }

  // Held by pointer so that a test can start over with a new harness for each of its cases.
  // References to the old application or its overlay end with it.
  std::unique_ptr<AppHarness> harness = std::make_unique<AppHarness>();
};

TEST_F(AppSplitPreviewTest, HoveringAHalfOfASinglePageSqueezesItsWindowIntoTheOtherHalf) {
  launchOver({{tab("A"), tab("B")}}, 1000);
  view().update(100);
  std::vector<BridgeCommand::Place> sent = places(*harness);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].key, "A");
  // The page spans 100 to 1100. B would take the left half, 100 to 600, which leaves A the 500
  // points from 600 on.
  EXPECT_EQ(sent[0].bounds, Rect(600, 25, 500, 875));
  EXPECT_TRUE(echoes("A", Rect(600, 25, 500, 875))) << "the sidebar does not follow its own preview";

  view().update(700);
  sent = places(*harness);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].bounds, Rect(100, 25, 500, 875));
}

TEST_F(AppSplitPreviewTest, ThreePanesOverAnOddWidthTakeWholeColumnsAndOnlyOpenPanesMove) {
  launchOver({{split({"A", "C", "D"}), tab("B")}, "A", {"A", "D"}}, 1001);
  // With B there are four panes: 1001 / 4 is cut to 250 and the odd point stays unused. B at the
  // left end takes 100, then A 350, C 600 and D 850. C keeps its column although no window is
  // moved into it.
  view().update(100);
  std::vector<BridgeCommand::Place> sent = places(*harness);
  ASSERT_EQ(sent.size(), 2U) << "C is not open in a browser";
  EXPECT_EQ(sent[0].key, "A");
  EXPECT_EQ(sent[0].bounds, Rect(350, 25, 250, 875));
  EXPECT_EQ(sent[1].key, "D");
  EXPECT_EQ(sent[1].bounds, Rect(850, 25, 250, 875));

  // Now B takes the last column at 850, so A, C and D stand at 100, 350 and 600.
  view().update(900);
  sent = places(*harness);
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].bounds, Rect(100, 25, 250, 875));
  EXPECT_EQ(sent[1].bounds, Rect(600, 25, 250, 875));
}

TEST_F(AppSplitPreviewTest, LeavingThePagePutsItsWindowsBack) {
  launchOver({{tab("A"), tab("B")}}, 1000);
  view().update(100);
  // Clears the squeeze command, so that what follows holds only the placement that puts A back
  // over the full width.
  places(*harness);
  view().exited();
  std::vector<BridgeCommand::Place> sent = places(*harness);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].key, "A");
  EXPECT_EQ(sent[0].bounds, Rect(100, 25, 1000, 875));
}

TEST_F(AppSplitPreviewTest, ADropMakesTheSplitWithTheDroppedTabAtThatEndAndSelectsIt) {
  struct Case {
    double x;
    std::vector<std::string> panes;
  };
  for (const Case& c : {Case{100, {"B", "A"}}, Case{900, {"A", "B"}}}) {
    harness = std::make_unique<AppHarness>();
    AppDelegate& app = launchOver({{tab("A"), tab("B")}}, 1000);
    view().update(c.x);
    EXPECT_TRUE(view().perform("B"));
    sidebar::SidebarState& state = *app.firstState();
    std::optional<std::vector<Node>> peers = state.splitPeers("B");
    ASSERT_TRUE(peers) << c.x;
    std::vector<std::string> ids;
    for (const Node& node : *peers) ids.push_back(node.id);
    EXPECT_EQ(ids, c.panes) << c.x;
    EXPECT_EQ(state.selectedTab(), "B");
    // The overlay closes in work left to the run loop, so it is checked only after that has run.
    harness->loop.runPending();
    EXPECT_FALSE(splitDropOf(app).isOpen()) << "closed once the drop is over";
  }
}

// Searches depth first, the node before its children, and returns the first whose whole text
// matches, or null. The result points into the tree passed in, which still owns it.
const ui::Node* textNode(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return &node;
  for (const auto& child : node.children()) {
    if (const ui::Node* found = textNode(*child, text)) return found;
  }
  return nullptr;
}

// The whole way, in process: the row pressed in the panel and carried over
// the page by the window host, as the pointer goes.
TEST(AppSplitDragThroughWindowsTest, ARowDraggedOntoTheLeftOfThePageBecomesTheSplitsFirstPane) {
  AppHarness harness;
  AppDelegate& app = launch(harness, {{tab("A"), tab("B")}});
  harness.loop.runPending();
  app::WindowHost& panel = app.windows()[0]->panel().host();
  const ui::Node* row = textNode(panel.host().layout(), "Tab B");
  ASSERT_NE(row, nullptr);
  // Copied as a point, so that nothing below depends on the row's node once the drag changes the
  // layout.
  const Point start = row->frame().center();
  // Sets the system's pointer and then sends the matching event, with `at` in the panel's
  // coordinates. A move names no button as its cause, even while `buttons` says the left one is
  // held.
  auto send = [&](platform::PointerEvent::Kind kind, Point at, bool held) {
    const platform::MouseButtons buttons =
        held ? platform::MouseButtons::of(platform::MouseButton::left) : platform::MouseButtons{};
    harness.system.setPointer(panel.toScreen(at), buttons);
    harness.system.send(panel.window(),
                        platform::PointerEvent{.kind = kind, .location = at, .screenLocation = panel.toScreen(at),
                                               .button = kind == platform::PointerEvent::Kind::move
                                                             ? platform::MouseButton::none
                                                             : platform::MouseButton::left,
                                               .buttons = buttons});
  };
  send(platform::PointerEvent::Kind::move, start, false);
  send(platform::PointerEvent::Kind::down, start, true);
  // Pressing alone is not the drag: the overlay is expected after this move of 30 points with the
  // button held.
  send(platform::PointerEvent::Kind::move, {start.x + 30, start.y}, true);
  ASSERT_TRUE(splitDropOf(app).isOpen());
  const Rect page = *app.pageArea();
  // The panel's window receives the events even over the page, so the target, 100 points in from
  // the page's left edge, is converted from screen to panel coordinates.
  const Point left = panel.fromScreen({page.minX() + 100, page.midY()});
  send(platform::PointerEvent::Kind::move, left, true);
  send(platform::PointerEvent::Kind::up, left, false);
  harness.loop.runPending();

  std::optional<std::vector<Node>> peers = app.firstState()->splitPeers("B");
  ASSERT_TRUE(peers);
  ASSERT_EQ(peers->size(), 2U);
  EXPECT_EQ((*peers)[0].id, "B");
  EXPECT_EQ(app.firstState()->selectedTab(), "B");
  EXPECT_FALSE(splitDropOf(app).isOpen());
}

}  // namespace
