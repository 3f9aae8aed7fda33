// The split-drop overlay over the in-memory window system: a drag from
// another of our windows enters, crosses, leaves and drops on it; the mouse
// button's poll closes it when the drag ends anywhere else.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/SplitView/SplitDropOverlay.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Views.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

using app::SplitDropOverlay;
using app::WindowHost;
using base::Point;
using base::Rect;
using platform::MouseButton;
using platform::MouseButtons;
using platform::PointerEvent;
using Side = SplitDropOverlay::Side;

// The page beside the sidebar, in model coordinates.
const Rect page{261, 25, 1000, 800};

// Drives the overlay with a real drag from a second window. The sidebar's row is the drag source,
// the overlay lies over the page beside it, and the two callbacks record what the overlay reports.
// The manual loop decides when deferred work and the button's poll run, so tests have to turn or
// advance it before expecting the overlay to close.
class SplitDropOverlayTest : public ::testing::Test {
 protected:
  SplitDropOverlayTest() {
    overlay.onPreview = [this](Side side) { previews.push_back(side); };
    overlay.onDrop = [this](const std::string& id, bool leading) { drops.emplace_back(id, leading); };
    sidebar.window().orderFront();
    loop.runPending();
  }

  void open(int panes = 1) {
    overlay.begin(page, panes, "Quarterly report", nullptr);
    loop.runPending();
  }

  void send(PointerEvent::Kind kind, Point screen, bool held) {
    // The pointer state and the event are set separately: the poll reads the state held by the
    // window system, while the drag follows the event. Both have to agree, or the poll would see a
    // button that the drag does not.
    system.setPointer(screen, held ? MouseButtons::of(MouseButton::left) : MouseButtons{});
    // The event goes to the sidebar's window even when the point lies over the page, because the
    // press began there and the drag stays with that window. Its location is therefore converted
    // and may fall outside the sidebar.
    system.send(sidebar.window(), PointerEvent{.kind = kind,
                                               .location = sidebar.fromScreen(screen),
                                               .screenLocation = screen,
                                               .button = kind == PointerEvent::Kind::move ? MouseButton::none
                                                                                          : MouseButton::left,
                                               .buttons = held ? MouseButtons::of(MouseButton::left) : MouseButtons{}});
  }
  // Presses on the sidebar's row and pulls it far enough to drag it.
  void startDrag() {
    // The sidebar spans y = 25 to 900 with y pointing up, and its row is 40 high, so 880 is the
    // row's middle.
    const Point row{100, 880};  // the row at the top of the sidebar
    send(PointerEvent::Kind::move, row, false);
    send(PointerEvent::Kind::down, row, true);
    send(PointerEvent::Kind::move, {row.x + 20, row.y}, true);
    // A fatal failure here ends only this helper; the calling test goes on.
    ASSERT_NE(sidebar.dragPreview(), nullptr);
  }
  void dragTo(Point screen) { send(PointerEvent::Kind::move, screen, true); }
  void release(Point screen) { send(PointerEvent::Kind::up, screen, false); }
  // A point of the page, `x` from its left edge.
  static Point onPage(double x) { return {page.minX() + x, page.midY()}; }

  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  // The context is built from the three members above and used by those below, so this order of
  // declaration has to be kept.
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  WindowHost sidebar{context, {.frame = Rect(0, 25, 257, 875)},
                     ui::VStack(0, {ui::Text("tab")
                                        .frame({.maxWidth = ui::infinity, .minHeight = 40})
                                        .contentShape(ui::Shape::rectangle())
                                        .onDrag([] { return std::string("TAB-7"); }),
                                    ui::Spacer()})};
  SplitDropOverlay overlay{context};
  std::vector<Side> previews;
  std::vector<std::pair<std::string, bool>> drops;
};

TEST_F(SplitDropOverlayTest, ItOpensAFloatingWindowOverThePageThatShowsOnlyWhatItPaints) {
  open();
  ASSERT_TRUE(overlay.isOpen());
  platform::FakeWindow* window = system.window(overlay.panel()->window().id());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->frame(), page);
  EXPECT_EQ(window->level(), platform::WindowLevel::floating);
  EXPECT_EQ(window->shape(), platform::Shape::painted);
  EXPECT_FALSE(window->isKey()) << "it never takes the keyboard from the browser";
}

TEST_F(SplitDropOverlayTest, BeginWhileOpenReplacesItAndEndingTwiceIsHarmless) {
  open();
  const platform::WindowId first = overlay.panel()->window().id();
  open(2);
  // The first window must be gone from the window system, not merely hidden behind the new one.
  EXPECT_EQ(system.window(first), nullptr);
  EXPECT_EQ(overlay.view()->panes(), 2);
  overlay.end();
  overlay.end();
  EXPECT_FALSE(overlay.isOpen());
  // No drag came over either overlay, so there is no preview to undo and neither the replacement
  // nor the end may report nullopt.
  EXPECT_TRUE(previews.empty());
}

TEST_F(SplitDropOverlayTest, EnteringCrossingLeavingAndComingBackReportEachNewSide) {
  open();
  startDrag();
  dragTo(onPage(100));
  dragTo(onPage(300));
  EXPECT_EQ(previews, (std::vector<Side>{true}));
  dragTo(onPage(700));
  dragTo({100, 500});  // back over the sidebar
  dragTo(onPage(900));
  // The drag comes back to the same half it left, yet false is reported again, because the nullopt
  // in between made it a new side.
  EXPECT_EQ(previews, (std::vector<Side>{true, false, std::nullopt, false}));
}

TEST_F(SplitDropOverlayTest, ADropReportsOnceAndClosesOnceTheDragHasEnded) {
  open();
  startDrag();
  dragTo(onPage(100));
  release(onPage(100));
  EXPECT_EQ(drops, (std::vector<std::pair<std::string, bool>>{{"TAB-7", true}}));
  EXPECT_EQ(sidebar.dragPreview(), nullptr) << "the drag has ended";
  // The close is deferred to the loop, so the overlay is checked only after this turn.
  loop.runPending();
  EXPECT_FALSE(overlay.isOpen());
  // Time moves on after the close so that a poll still running would show itself as a trailing
  // nullopt or a second drop.
  loop.advance(0.5);
  EXPECT_EQ(previews, (std::vector<Side>{true})) << "a drop is no cancelled preview";
  EXPECT_EQ(drops.size(), 1U);
}

TEST_F(SplitDropOverlayTest, ReleasingTheButtonElsewhereClosesItWithinAPollAndUndoesAPreviewStillShown) {
  struct Case {
    const char* name;
    std::vector<Point> path;
    std::vector<Side> previews;
  };
  // A drag that never entered leaves nothing to undo, so nothing is reported. In the second row
  // leaving has already reported nullopt, and the close must not add another.
  const std::vector<Case> cases{
      {"never entered", {}, {}},
      {"left before the release", {onPage(100), {100, 500}}, {true, std::nullopt}},
  };
  for (const Case& c : cases) {
    // The record belongs to the fixture and is shared by both rows, so it starts empty for each;
    // drops is left to gather over both and is checked at the end.
    previews.clear();
    open();
    startDrag();
    for (Point p : c.path) dragTo(p);
    release({100, 500});
    loop.advance(SplitDropOverlay::pollInterval);
    loop.runPending();
    EXPECT_FALSE(overlay.isOpen()) << c.name;
    EXPECT_EQ(previews, c.previews) << c.name;
  }
  EXPECT_TRUE(drops.empty());
}

TEST_F(SplitDropOverlayTest, AButtonFoundUpWhileASideShowsWithoutADropUndoesThePreview) {
  open();
  startDrag();
  dragTo(onPage(700));
  // The drag was given up (its release never reached us as a drop).
  system.setPointer(onPage(700), MouseButtons{});
  // Only the pointer state was changed and no event was sent, so the poll is the overlay's one way
  // to learn that the button is up. The false came from entering at 700, the nullopt comes from
  // the close.
  loop.advance(SplitDropOverlay::pollInterval);
  loop.runPending();
  EXPECT_FALSE(overlay.isOpen());
  EXPECT_EQ(previews, (std::vector<Side>{false, std::nullopt}));
  EXPECT_TRUE(drops.empty());
}

TEST_F(SplitDropOverlayTest, WhileTheButtonIsHeldThePollLeavesItOpen) {
  open();
  startDrag();
  // startDrag left the button held in the pointer state, which is what the poll finds during this
  // second.
  loop.advance(1);
  EXPECT_TRUE(overlay.isOpen());
}

}  // namespace
