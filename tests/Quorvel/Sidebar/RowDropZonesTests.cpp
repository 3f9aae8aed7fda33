// The drop zones of the sidebar's rows: which band of a row a drag hovers
// over, what the row shows meanwhile, and what a drop there does to the
// layout.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/RowDropZones.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/DragSession.hpp"
#include "UI/Handlers.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::RowDropZones;
using base::Point;
using base::Rect;
using sidebar::Node;
using sidebar::NodeList;
using sidebar::SidebarState;
using Zone = RowDropZones::Zone;

namespace {

Node tab(std::string id) { return Node{.id = std::move(id), .kind = Node::Kind::tab, .title = "", .url = {}, .children = {}}; }
Node folder(std::string id, NodeList children) {
  return Node{.id = std::move(id), .kind = Node::Kind::folder, .title = "", .url = {}, .children = std::move(children)};
}
Node split(std::string id, NodeList children) {
  return Node{.id = std::move(id), .kind = Node::Kind::split, .title = "", .url = {}, .children = std::move(children)};
}

// Today: tabs A and B, folder F holding G, split S of C and D, tab E.
// Pinned: split Q of four tabs and an empty folder H.
std::unique_ptr<SidebarState> sidebarState() {
  sidebar::Space home = viewsupport::space("home", "Home");
  home.today = {tab("A"), tab("B"), folder("F", {tab("G")}), split("S", {tab("C"), tab("D")}), tab("E")};
  home.pinned = {split("Q", {tab("Q1"), tab("Q2"), tab("Q3"), tab("Q4")}), folder("H", {})};
  return viewsupport::stateWith({home});
}

// A list in short: tabs by id, folders as F[...], splits as (...) without
// their ids (a merge makes a new one).
std::string describe(const NodeList& nodes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (i > 0) out << ' ';
    if (n.isTab()) out << n.id;
    if (n.isFolder()) out << n.id << '[' << describe(n.children) << ']';
    if (n.isSplit()) out << '(' << describe(n.children) << ')';
  }
  return out.str();
}

std::string today(const SidebarState& state) { return describe(state.layout().spaces.at(0).today); }

constexpr const char* original = "A B F[G] (C D) E";
const ui::Color rowColor = ui::Color::gray(0.25);

// A stand-in row, 40 points high, that drags its id the way the sidebar's
// rows do.
ui::View row(SidebarState* state, const std::string& id, bool isFolder) {
  ui::View content = viewsupport::draggableRow(state, id, rowColor);
  return RowDropZones{id, isFolder, state, content};
}

ui::View rows(SidebarState* state) {
  return ui::VStack(0, {row(state, "A", false), row(state, "B", false), row(state, "F", true), row(state, "S", false),
                        row(state, "E", false), ui::Spacer()});
}

struct Sidebar {
  base::ManualRunLoop loop;
  std::unique_ptr<SidebarState> state = sidebarState();
  ui::TestHost host{rows(state.get()), {200, 240}, {.loop = &loop}};
  std::shared_ptr<ui::DragSession> drag;
  std::optional<bool> taken;
  base::Subscription started = host.host().dragStarted().connect([this](std::shared_ptr<ui::DragSession> d) {
    drag = d;
    ended = d->ended().connect([this](bool t) { taken = t; });
  });
  base::Subscription ended;

  Point at(const std::string& id, double y) { return {100, host.frameOfId(id).y() + y}; }

  void startDrag(const std::string& id) {
    const Rect frame = host.frameOfId(id);
    host.moveTo(frame.center());
    host.press(frame.center());
    host.moveTo({frame.midX() + 10, frame.midY()});
    loop.runPending();
  }
  void hover(const std::string& id, double y) {
    host.moveTo(at(id, y));
    loop.runPending();
  }
  void drop(const std::string& id, double y) {
    hover(id, y);
    host.release(at(id, y));
    loop.runPending();
  }
  void dragAndDrop(const std::string& from, const std::string& to, double y) {
    startDrag(from);
    drop(to, y);
  }

  // What the rows show over themselves: the shapes drawn in the layers
  // that let the pointer through (the merge highlight's empty half aside).
  std::vector<Rect> marks() {
    std::vector<Rect> out;
    std::function<void(const ui::Node&)> collect = [&](const ui::Node& n) {
      std::ostringstream drawn;
      n.describe(drawn);
      if (n.kind() == "shape" && drawn.str().find("rgba(0, 0, 0, 0)") == std::string::npos) out.push_back(n.frame());
      for (const auto& child : n.children()) collect(*child);
    };
    for (const ui::Node* n : host.findAll([](const ui::Node& n) { return !n.allowsHitTesting(); })) collect(*n);
    return out;
  }
};

// What a 200-point row at `top` shows: the insert line's ring and bar 12
// points in from the sides, 1.5 points past the top or bottom edge; the
// merge highlight's trailing half; the folder's tinted area.
std::vector<Rect> lineAbove(double top) { return {{12, top - 1.5, 7, 7}, {19, top + 1.5, 169, 2}}; }
std::vector<Rect> lineBelow(double top) { return {{12, top + 34.5, 7, 7}, {19, top + 37.5, 169, 2}}; }
std::vector<Rect> mergeArea(double top) { return {{102, top + 3, 87, 34}}; }
std::vector<Rect> intoArea(double top) { return {{8, top, 184, 40}}; }

}  // namespace

TEST(RowDropZones, TheBandsOfARowFollowWhatIsDraggedAndWhatTheRowHolds) {
  struct Case {
    std::optional<std::string> dragging;
    std::string target;
    bool isFolder;
    double y;
    std::optional<Zone> expected;
  };
  const Case cases[] = {
      // The limits are the products 40 × 0.28 and 40 × 0.72 in doubles.
      {"A", "B", false, 0, Zone::above},
      {"A", "B", false, 11.2, Zone::above},
      {"A", "B", false, RowDropZones::upperLimit, Zone::merge},
      {"A", "B", false, RowDropZones::lowerLimit, Zone::merge},
      {"A", "B", false, 28.8, Zone::below},
      {"A", "B", false, 40, Zone::below},
      // A folder's middle takes anything, a dragged folder too.
      {"A", "F", true, 20, Zone::into},
      {"H", "F", true, 11.3, Zone::into},
      {"H", "F", true, 28.7, Zone::into},
      // A split row with room takes the tab into its split.
      {"A", "S", false, 20, Zone::merge},
      // Where the tab cannot join, the row splits at its half: a full
      // split, a dragged folder, a tab already in the split.
      {"A", "Q", false, 19.99, Zone::above},
      {"A", "Q", false, 20, Zone::below},
      {"F", "B", false, 19.99, Zone::above},
      {"F", "B", false, 20, Zone::below},
      {"C", "S", false, 15, Zone::above},
      {"C", "D", false, 25, Zone::below},
      // The dragged row itself, and no drag of this window: nothing.
      {"B", "B", false, 20, std::nullopt},
      {"F", "F", true, 5, std::nullopt},
      {std::nullopt, "B", false, 5, std::nullopt},
  };
  auto state = sidebarState();
  for (const Case& c : cases) {
    state->setDragging(c.dragging);
    EXPECT_EQ(RowDropZones::zoneAt(*state, c.target, c.isFolder, c.y), c.expected)
        << c.dragging.value_or("(none)") << " over " << c.target << " at " << c.y;
  }
}

TEST(RowDropZones, ADropInEachBandPutsTheDraggedRowWhereTheBandSays) {
  struct Case {
    std::string from;
    std::string to;
    double y;
    std::string expected;
  };
  const Case cases[] = {
      {"A", "E", 5, "B F[G] (C D) A E"},
      {"A", "B", 35, "B A F[G] (C D) E"},
      {"A", "F", 20, "B F[G A] (C D) E"},
      {"A", "E", 20, "B F[G] (C D) (E A)"},
      {"A", "S", 20, "B F[G] (C D A) E"},
      {"A", "S", 5, "B F[G] A (C D) E"},
      {"E", "S", 35, "A B F[G] (C D) E"},
      {"F", "E", 15, "A B (C D) F[G] E"},
      {"F", "E", 25, "A B (C D) E F[G]"},
  };
  for (const Case& c : cases) {
    Sidebar s;
    s.dragAndDrop(c.from, c.to, c.y);
    EXPECT_EQ(today(*s.state), c.expected) << c.from << " onto " << c.to << " at " << c.y;
    EXPECT_EQ(s.taken, true);
    EXPECT_EQ(s.state->dragging(), std::nullopt);  // the drag is over
    EXPECT_TRUE(s.marks().empty());                // and so is its indicator
  }
}

TEST(RowDropZones, AHoveringDragShowsWhereTheRowWouldLandAndLeavingTakesItAway) {
  Sidebar s;
  s.startDrag("A");
  EXPECT_TRUE(s.marks().empty());  // over its own row
  const double b = s.host.frameOfId("B").y();
  const double f = s.host.frameOfId("F").y();

  s.hover("B", 5);
  EXPECT_EQ(s.marks(), lineAbove(b));
  s.hover("B", 20);
  EXPECT_EQ(s.marks(), mergeArea(b));
  s.hover("B", 35);
  EXPECT_EQ(s.marks(), lineBelow(b));
  s.hover("F", 20);  // B lets go as F takes over
  EXPECT_EQ(s.marks(), intoArea(f));
  s.hover("A", 20);
  EXPECT_TRUE(s.marks().empty());
  s.hover("F", 35);
  EXPECT_EQ(s.marks(), lineBelow(f));
  s.host.moveTo({100, 230});  // below the rows
  s.loop.runPending();
  EXPECT_TRUE(s.marks().empty());

  // The indicators let the drag through to the row under them.
  s.hover("B", 37);
  s.drop("B", 37);
  EXPECT_EQ(today(*s.state), "B A F[G] (C D) E");
}

TEST(RowDropZones, ARowRefusesItsOwnItemAndDragsThatAreNotTheSidebars) {
  {
    Sidebar s;
    s.startDrag("B");
    s.drop("B", 5);
    EXPECT_EQ(s.taken, false);
    EXPECT_EQ(today(*s.state), original);
    EXPECT_EQ(s.state->dragging(), "B");  // left for the next drag to replace
  }
  {
    // The drag began, but this window's dragged item was cleared meanwhile
    // (a drop elsewhere): no row takes it or marks itself.
    Sidebar s;
    s.startDrag("A");
    s.state->setDragging(std::nullopt);
    s.hover("B", 5);
    EXPECT_TRUE(s.marks().empty());
    s.drop("B", 5);
    EXPECT_EQ(s.taken, false);
    EXPECT_EQ(today(*s.state), original);
  }
}

TEST(RowDropZones, ADropWithoutTextIsRefusedAndAnIdThatNamesNothingIsTakenAndIgnored) {
  auto state = sidebarState();
  std::optional<Zone> zone = Zone::above;
  RowDropZones::Delegate delegate{
      "B", false, state.get(),
      ui::Binding<std::optional<Zone>>([&] { return zone; }, [&](std::optional<Zone> z) { zone = z; })};
  state->beginDrag("A");

  EXPECT_TRUE(delegate.validateDrop({{100, 5}, {}}));
  EXPECT_FALSE(delegate.performDrop({{100, 5}, {}}));
  EXPECT_EQ(zone, std::nullopt);
  EXPECT_EQ(state->dragging(), "A");

  const std::string before = today(*state);
  EXPECT_TRUE(delegate.performDrop({{100, 5}, {"nowhere"}}));
  EXPECT_EQ(state->dragging(), std::nullopt);
  EXPECT_EQ(today(*state), before);

  // An item naming the row itself (a drag whose dragged item is another).
  state->beginDrag("A");
  EXPECT_TRUE(delegate.performDrop({{100, 35}, {"B"}}));
  EXPECT_EQ(today(*state), before);
  EXPECT_FALSE(delegate.validateDrop({{100, 35}, {"B"}}));  // the drag is over
}

TEST(RowDropZones, UndoTakesBackAMoveOrAMergeMadeByADrop) {
  for (double y : {35.0, 20.0}) {  // a move after E; a merge with E
    Sidebar s;
    s.dragAndDrop("A", "E", y);
    EXPECT_NE(today(*s.state), original) << y;
    s.state->undo();
    EXPECT_EQ(today(*s.state), original) << y;
  }
}

TEST(RowDropZones, DrawsTheInsertLineAndBothHighlightsInWhite) {
  Sidebar s;
  s.state->beginDrag("A");
  // Three rows hovered at once, each through its own drop handler: the line
  // above B, F's folder highlight and E's merge highlight.
  auto enter = [&](const std::string& id, double y) {
    const Rect frame = s.host.frameOfId(id);
    for (const ui::Node* n : s.host.findAll([&](const ui::Node& n) {
           return n.handlers() && n.handlers()->drop && n.frame() == frame;
         })) {
      n->handlers()->drop->entered({{100, y}, {"A"}});
    }
  };
  enter("B", 5);
  enter("F", 20);
  enter("E", 20);
  s.loop.runPending();
  ASSERT_TRUE(s.host.writePng(viewsupport::pngPath("row-drop-zones.png")).ok());
  const ui::Bitmap image = s.host.render();
  auto pixel = [&](double x, double y) { return image.pixel(static_cast<int>(x), static_cast<int>(y)); };
  const ui::Color white = ui::Color::white();
  const double b = s.host.frameOfId("B").y();
  const double f = s.host.frameOfId("F").y();
  const double e = s.host.frameOfId("E").y();

  // The line: a ring from 12 points in, then the bar to 12 points from the
  // right, both centred on B's top edge less 1.5 points.
  EXPECT_COLOR_NEAR(pixel(100, b + 2), white, "bar");
  EXPECT_COLOR_NEAR(pixel(186, b + 2), white, "bar's end");
  EXPECT_COLOR_NEAR(pixel(190, b + 2), rowColor, "right of the bar");
  // The ring's stroke covers most of the pixel at its left edge.
  EXPECT_TRUE(viewsupport::near(pixel(12, b + 2), white, 0.1)) << pixel(12, b + 2);
  EXPECT_COLOR_NEAR(pixel(8, b + 2), rowColor, "left of the ring");
  EXPECT_COLOR_NEAR(pixel(100, b + 6), rowColor, "under the bar");

  // Into: the folder row tinted all along, 8 points in from each side.
  const ui::Color into = viewsupport::composite(white, 0.22, rowColor);
  EXPECT_COLOR_NEAR(pixel(100, f + 20), into, "into");
  EXPECT_COLOR_NEAR(pixel(12, f + 20), into, "into, leading");
  EXPECT_COLOR_NEAR(pixel(4, f + 20), rowColor, "beside into");

  // Merge: only the trailing half, 3 points in from top and bottom.
  const ui::Color merge = viewsupport::composite(white, 0.35, rowColor);
  EXPECT_COLOR_NEAR(pixel(150, e + 20), merge, "merge");
  EXPECT_COLOR_NEAR(pixel(50, e + 20), rowColor, "merge's empty half");
  EXPECT_COLOR_NEAR(pixel(100, e + 20), rowColor, "gap between the halves");
  EXPECT_COLOR_NEAR(pixel(150, e + 1), rowColor, "above merge");
}
