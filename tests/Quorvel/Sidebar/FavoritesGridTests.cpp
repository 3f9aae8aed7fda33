// The favorites grid: its columns and tile height, the slot a drag hovers,
// the placeholder, what a drop does to the favorites, and how a tile looks
// and answers a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/DragEnd.hpp"
#include "Quorvel/Sidebar/FavoriteDrop.hpp"
#include "Quorvel/Sidebar/FavoriteTile.hpp"
#include "Quorvel/Sidebar/FavoritesGrid.hpp"
#include "Quorvel/Sidebar/Row.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/DragSession.hpp"
#include "UI/Handlers.hpp"
#include "UI/Host.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::FavoriteDrop;
using app::FavoritesGrid;
using base::Point;
using base::Rect;
using sidebar::Node;
using sidebar::NodeList;
using sidebar::SidebarState;
using ui::Color;

namespace {

Node tab(std::string id, std::string title = "") {
  return Node{std::move(id), Node::Kind::tab, std::move(title), "https://example.org/", {}};
}
Node folder(std::string id, NodeList children) {
  return Node{std::move(id), Node::Kind::folder, "", std::nullopt, std::move(children)};
}

// The ids of a list, blank-separated.
std::string ids(const NodeList& nodes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < nodes.size(); ++i) out << (i ? " " : "") << nodes[i].id;
  return out.str();
}

// A Space whose Today list holds tabs T1 and T2 and folder F, with the
// given favorites for its profile.
std::unique_ptr<SidebarState> sidebarState(const std::vector<std::string>& favorites) {
  sidebar::Space home = viewsupport::space("home", "Home");
  home.today = {tab("T1"), tab("T2"), folder("F", {tab("G")})};
  auto state = viewsupport::stateWith({home});
  NodeList favs;
  for (const std::string& id : favorites) favs.push_back(tab(id, "Title of " + id));
  sidebar::ArcLayout layout = state->layout();
  layout.favoritesByProfile["Default"] = favs;
  return std::make_unique<SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(layout)));
}

// A stand-in row of the Today list, 40 points high, that drags its id the
// way the sidebar's rows do.
ui::View row(SidebarState* state, const std::string& id) {
  return viewsupport::draggableRow(state, id, Color::gray(0.5));
}

// The grid over the Today list, as the sidebar stacks them.
struct Sidebar {
  explicit Sidebar(const std::vector<std::string>& favorites, app::Theme chosen = app::Theme::light(),
                   double windowWidth = 257)
      : theme(chosen), state(sidebarState(favorites)) {
    state->onActivate = [this](const Node& n) { activated.push_back(n.id); };
    SidebarState* s = state.get();
    host = std::make_unique<ui::TestHost>(
        controller.around(
            ui::VStack(0, {FavoritesGrid{s, theme}, row(s, "T1"), row(s, "T2"), row(s, "F"), ui::Spacer()})),
        base::Size{windowWidth, 400}, ui::TestHost::Options{.loop = &loop});
    letGo = app::letGoAtDragEnd(host->host(), *state);
    started = host->host().dragStarted().connect([this](std::shared_ptr<ui::DragSession> d) {
      ended = d->ended().connect([this](bool t) { taken = t; });
    });
    settle();
  }

  app::Theme theme;
  base::ManualRunLoop loop;
  actionsupport::RecordingController controller;
  std::unique_ptr<SidebarState> state;
  std::vector<std::string> activated;
  std::unique_ptr<ui::TestHost> host;
  std::optional<bool> taken;
  base::Subscription letGo;  // as the sidebar window lets go of a drag that ended
  base::Subscription started;
  base::Subscription ended;

  // Redraws, lets animations end and redraws what their end changed.
  void settle() {
    loop.runPending();
    loop.advance(0.5);
    loop.runPending();
  }
  void startDrag(const std::string& id) {
    const Rect frame = host->frameOfId(id);
    host->moveTo(frame.center());
    host->press(frame.center());
    host->moveTo({frame.midX() + 10, frame.midY()});
    settle();
  }
  void hover(Point p) {
    host->moveTo(p);
    settle();
  }
  void drop(Point p) {
    hover(p);
    host->release(p);
    settle();
  }
  std::string favorites() const { return ids(state->favorites()); }
  std::string today() const { return ids(state->layout().spaces.at(0).today); }

  // The frames of the tiles and the placeholder, in the grid's order; the
  // placeholder (the outline that is no tile's) is named "_".
  std::vector<std::pair<std::string, Rect>> cells() {
    std::vector<Rect> tiles;
    for (const ui::Node* n : host->findAll([](const ui::Node& n) { return !n.explicitId().empty(); })) {
      tiles.push_back(n->frame());
    }
    std::vector<std::pair<std::string, Rect>> out;
    for (const ui::Node* n : host->findAll([&](const ui::Node& n) {
           std::ostringstream drawn;
           n.describe(drawn);
           const bool outline = n.kind() == "shape" && drawn.str().find("strokeBorder") != std::string::npos;
           return !n.explicitId().empty() || (outline && std::ranges::find(tiles, n.frame()) == tiles.end());
         })) {
      if (n->explicitId() == "T1" || n->explicitId() == "T2" || n->explicitId() == "F") continue;
      out.emplace_back(n->explicitId().empty() ? "_" : n->explicitId(), n->frame());
    }
    return out;
  }
  std::string order() {
    std::string out;
    for (const auto& [name, frame] : cells()) out += (out.empty() ? "" : " ") + name;
    return out;
  }
  std::optional<Rect> placeholder() {
    for (const auto& [name, frame] : cells()) {
      if (name == "_") return frame;
    }
    return std::nullopt;
  }
  double gridHeight() { return host->frameOfId("T1").minY(); }

  Color painted(Color c) const { return viewsupport::composite(c, 1, theme.top); }
};

}  // namespace

TEST(FavoritesGrid, ColumnsAndTileHeightFollowTheNumberOfItems) {
  struct Case {
    int items;
    int columns;
    double height;
  };
  const Case cases[] = {{0, 1, 47}, {1, 1, 47}, {4, 4, 47}, {5, 4, 47},  {8, 4, 47},
                        {9, 5, 42}, {15, 5, 42}, {16, 6, 38}, {40, 6, 38}};
  for (const Case& c : cases) {
    EXPECT_EQ(FavoritesGrid::shapeFor(c.items), (FavoritesGrid::Shape{c.columns, c.height})) << c.items;
  }
}

TEST(FavoritesGrid, LaysOutTheTilesInThoseColumnsEightPointsApartAndClearOfTheEdges) {
  struct Case {
    int favorites;
    double width;   // of one tile
    double height;  // of the grid
  };
  // Tiles share 241 points less the gaps between them.
  const Case cases[] = {{1, 241, 47}, {4, 54.25, 47}, {6, 54.25, 47 + 8 + 47}, {9, (241 - 32) / 5.0, 42 + 8 + 42},
                        {16, (241 - 40) / 6.0, 38 * 3 + 16}};
  for (const Case& c : cases) {
    std::vector<std::string> favs;
    for (int i = 0; i < c.favorites; ++i) favs.push_back("X" + std::to_string(i));
    Sidebar s(favs);
    const Rect first = s.host->frameOfId("X0");
    EXPECT_NEAR(first.minX(), 8, 0.01) << c.favorites;
    EXPECT_NEAR(first.width(), c.width, 0.01) << c.favorites;
    EXPECT_NEAR(s.gridHeight(), c.height, 0.01) << c.favorites;
    if (c.favorites > 1) {
      EXPECT_NEAR(s.host->frameOfId("X1").minX(), 8 + c.width + 8, 0.01) << c.favorites;
    }
  }
}

TEST(FavoriteDrop, TheSlotIsTheCellUnderThePointerKeptWithinTheList) {
  struct Case {
    Point at;
    int count;
    int cols;
    double height;
    double width;
    int expected;
    const char* what;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // A column pitch of (241 - 24) / 4 + 8 = 62.25 points.
      {{70, 60}, 6, 4, 47, 241, 1, "column 1 of row 0"},
      {{62.24, 20}, 6, 4, 47, 241, 0, "just left of the second column"},
      {{62.25, 20}, 6, 4, 47, 241, 1, "the second column's start"},
      {{240, 20}, 6, 4, 47, 241, 3, "the last column"},
      {{400, 20}, 6, 4, 47, 241, 3, "right of the last column"},
      {{-30, 20}, 6, 4, 47, 241, 0, "left of the grid"},
      {{70, 2}, 6, 4, 47, 241, 1, "above y = 8: row 0"},
      {{70, -50}, 6, 4, 47, 241, 1, "above the grid"},
      {{70, 8 + 55}, 6, 4, 47, 241, 5, "row 1 at a pitch of 55"},
      {{130, 8 + 55}, 6, 4, 47, 241, 6, "beyond the list: the end"},
      {{70, 1e12}, 6, 4, 47, 241, 6, "far below: the end"},
      {{70, 20}, 0, 1, 47, 241, 0, "an empty grid"},
      {{200, 20}, 3, 6, 38, 241, 3, "six columns holding three"},
      // A grid narrower than its gaps still gives a slot of the list.
      {{30, 20}, 5, 6, 38, 0, 5, "no width: a pitch of 8 / 6, the last column"},
      {{1, 20}, 5, 6, 38, 0, 0, "no width: the first column"},
      {{30, 20}, 5, 6, 38, -100, 0, "a negative pitch"},
      {{nan, nan}, 5, 4, 47, 241, 0, "no location at all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FavoriteDrop::slotAt(c.at, c.count, c.cols, c.height, c.width), c.expected) << c.what;
  }
}

TEST(FavoritesGrid, ATabDraggedOverTheGridShowsAPlaceholderWhereItWouldLand) {
  Sidebar s({"A", "B", "C", "D"});
  EXPECT_EQ(s.order(), "A B C D");
  s.startDrag("T1");

  // Over the second cell: the placeholder takes its place, the rest move on
  // and the fifth item opens a second row; the columns stay four.
  s.hover({70, 20});
  EXPECT_EQ(s.order(), "A _ B C D");
  ASSERT_TRUE(s.placeholder());
  EXPECT_NEAR(s.placeholder()->minX(), 8 + 62.25, 0.01);
  EXPECT_NEAR(s.placeholder()->width(), 54.25, 0.01);
  EXPECT_NEAR(s.placeholder()->height(), 47, 0.01);
  EXPECT_NEAR(s.host->frameOfId("D").minY(), 47 + 8, 0.01);

  // Past the last favorite it stands last, alone on the second row.
  s.hover({240, 70});
  EXPECT_EQ(s.order(), "A B C D _");
  EXPECT_NEAR(s.placeholder()->minY(), 55, 0.01);
  EXPECT_NEAR(s.placeholder()->minX(), 8, 0.01);

  // Leaving the grid takes it away; the favorites return to their places.
  s.hover(s.host->frameOfId("T2").center());
  EXPECT_EQ(s.order(), "A B C D");
  EXPECT_NEAR(s.gridHeight(), 47, 0.01);
  EXPECT_EQ(s.favorites(), "A B C D");
}

TEST(FavoritesGrid, ADropMakesATabAFavoriteAtTheSlotOrMovesAFavoriteAsOneUndoableStep) {
  struct Case {
    std::string dragged;
    std::vector<Point> path;  // hovered in turn; the drop is at the last
    std::string favorites;
    std::string today;
    const char* what;
  };
  const Case cases[] = {
      {"T1", {{10, 20}}, "T1 A B C D", "T2 F", "a tab dropped on the first cell"},
      {"T2", {{140, 20}}, "A B T2 C D", "T1 F", "a tab dropped on the third cell"},
      // The second row opens once the placeholder shows.
      {"T1", {{240, 20}, {240, 70}}, "A B C D T1", "T2 F", "a tab dropped after the last favorite"},
      // A dragged favorite counts its slot among the others.
      {"A", {{140, 20}}, "B C A D", "T1 T2 F", "the first favorite moved to the third cell"},
      {"D", {{10, 20}}, "D A B C", "T1 T2 F", "the last favorite moved first"},
      {"B", {{240, 20}}, "A C D B", "T1 T2 F", "a favorite moved to the end"},
  };
  for (const Case& c : cases) {
    Sidebar s({"A", "B", "C", "D"});
    s.startDrag(c.dragged);
    for (const Point& p : c.path) s.hover(p);
    if (c.dragged.size() == 1) {  // a favorite leaves its place meanwhile
      EXPECT_EQ(s.order().find(c.dragged), std::string::npos) << c.what;
    }
    s.drop(c.path.back());
    EXPECT_EQ(s.taken, true) << c.what;
    EXPECT_EQ(s.favorites(), c.favorites) << c.what;
    EXPECT_EQ(s.today(), c.today) << c.what;
    EXPECT_EQ(s.placeholder(), std::nullopt) << c.what;
    EXPECT_EQ(s.state->dragging(), std::nullopt) << c.what;

    s.state->undo();
    s.settle();
    EXPECT_EQ(s.favorites(), "A B C D") << c.what;
    EXPECT_EQ(s.today(), "T1 T2 F") << c.what;
  }
}

TEST(FavoritesGrid, AnEmptyGridShowsADropZoneARowTallWhileATabIsDraggedThatTakesTheDrop) {
  Sidebar s({});
  EXPECT_NEAR(s.gridHeight(), 8, 0.01);
  EXPECT_EQ(s.placeholder(), std::nullopt);

  // A tab dragged anywhere in the window: the zone shows, outlined, as tall
  // as a row, before the pointer comes near it.
  s.startDrag("T2");
  ASSERT_TRUE(s.placeholder());
  const Rect zone = *s.placeholder();
  EXPECT_NEAR(zone.height(), app::Row::height, 0.01);
  EXPECT_NEAR(zone.width(), 241, 0.01);
  EXPECT_NEAR(zone.minY(), FavoritesGrid::emptyMargin, 0.01);
  EXPECT_NEAR(s.gridHeight(), app::Row::height + 2 * FavoritesGrid::emptyMargin, 0.01);
  const ui::Bitmap away = s.host->render(s.theme.top);
  auto at = [&](const ui::Bitmap& image, Point p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  EXPECT_COLOR_NEAR(at(away, zone.center()), s.theme.top, "not filled while the drag is elsewhere");

  // Over it: filled, same place and size, so nothing moves under the pointer.
  s.hover(zone.center());
  ASSERT_TRUE(s.placeholder());
  EXPECT_EQ(*s.placeholder(), zone);
  ASSERT_TRUE(s.host->writePng(viewsupport::pngPath("favorites-drop-zone.png"), s.theme.top).ok());
  EXPECT_COLOR_NEAR(at(s.host->render(s.theme.top), zone.center()), s.painted(s.theme.hover), "filled under the drag");

  // Off it again, the fill goes; the zone stays while the drag lasts.
  s.hover(s.host->frameOfId("T1").center());
  ASSERT_TRUE(s.placeholder());
  EXPECT_COLOR_NEAR(at(s.host->render(s.theme.top), zone.center()), s.theme.top, "the fill follows the drag");

  s.drop(zone.center());
  EXPECT_EQ(s.taken, true);
  EXPECT_EQ(s.favorites(), "T2");
  EXPECT_EQ(s.today(), "T1 F");
  EXPECT_EQ(s.placeholder(), std::nullopt) << "the zone gave way to the favorite's tile";
  EXPECT_NEAR(s.gridHeight(), 47, 0.01);
}

TEST(FavoritesGrid, TheEmptyGridsDropZoneShowsOnlyWhileATabIsDragged) {
  {
    // A drag that ends elsewhere, not taken: the zone goes with it.
    Sidebar s({});
    s.startDrag("T1");
    ASSERT_TRUE(s.placeholder());
    s.drop({120, 390});
    EXPECT_EQ(s.taken, false);
    EXPECT_EQ(s.state->dragging(), std::nullopt);
    EXPECT_EQ(s.placeholder(), std::nullopt);
    EXPECT_NEAR(s.gridHeight(), 8, 0.01);
  }
  {
    // A folder cannot become a favorite: no zone for it.
    Sidebar s({});
    s.startDrag("F");
    EXPECT_EQ(s.placeholder(), std::nullopt);
    EXPECT_NEAR(s.gridHeight(), 8, 0.01);
  }
  {
    // A grid with favorites shows its placeholder only where the drag is.
    Sidebar s({"A"});
    s.startDrag("T1");
    EXPECT_EQ(s.order(), "A");
  }
}

TEST(FavoritesGrid, RefusesFoldersAndDragsThisWindowDidNotBegin) {
  {
    Sidebar s({"A", "B"});
    s.startDrag("F");
    s.hover({70, 20});
    EXPECT_EQ(s.placeholder(), std::nullopt);
    s.drop({70, 20});
    EXPECT_EQ(s.taken, false);
    EXPECT_EQ(s.favorites(), "A B");
    EXPECT_EQ(s.today(), "T1 T2 F");
  }
  {
    // The drag began, but the window's dragged item was cleared meanwhile.
    Sidebar s({"A", "B"});
    s.startDrag("T1");
    s.state->setDragging(std::nullopt);
    s.hover({70, 20});
    EXPECT_EQ(s.placeholder(), std::nullopt);
    s.drop({70, 20});
    EXPECT_EQ(s.taken, false);
    EXPECT_EQ(s.favorites(), "A B");
  }
}

TEST(FavoriteDrop, TheDroppedTextIsWhatMovesAndADropWithoutPlaceholderOrTextIsRefused) {
  auto state = sidebarState({"A", "B", "C"});
  std::optional<int> slot;
  const FavoriteDrop drop{state.get(),
                          ui::Binding<std::optional<int>>([&] { return slot; }, [&](std::optional<int> v) { slot = v; }),
                          3, 4, 47, 241};
  state->beginDrag("T1");
  EXPECT_TRUE(drop.validateDrop({{10, 20}, {}}));

  // No placeholder yet: refused.
  EXPECT_FALSE(drop.performDrop({{10, 20}, {"T1"}}));

  // No text: refused, and the placeholder goes all the same.
  drop.dropEntered({{10, 20}, {}});
  EXPECT_EQ(slot, 0);
  EXPECT_FALSE(drop.performDrop({{10, 20}, {}}));
  EXPECT_EQ(slot, std::nullopt);

  // Text naming nothing: taken, and nothing changes.
  drop.dropUpdated({{140, 20}, {}});
  EXPECT_EQ(slot, 2);
  EXPECT_TRUE(drop.performDrop({{140, 20}, {"nowhere"}}));
  EXPECT_EQ(ids(state->favorites()), "A B C");

  // The text, not the window's dragged item, is what moves.
  state->beginDrag("T1");
  drop.dropUpdated({{70, 20}, {}});
  EXPECT_TRUE(drop.performDrop({{70, 20}, {"T2"}}));
  EXPECT_EQ(ids(state->favorites()), "A T2 B C");
  EXPECT_EQ(ids(state->layout().spaces.at(0).today), "T1 F");

  // Leaving takes the placeholder away.
  state->beginDrag("T1");
  drop.dropEntered({{70, 20}, {}});
  drop.dropExited({{70, 20}, {}});
  EXPECT_EQ(slot, std::nullopt);
}

TEST(FavoritesGrid, TheSlotFollowsTheMeasuredWidthOfTheGrid) {
  // 300 points across: tiles of (284 - 24) / 4 = 65 points, a pitch of 73,
  // so x = 70 is still the first cell (it would be the second at 241).
  Sidebar s({"A", "B", "C", "D"}, app::Theme::light(), 300);
  EXPECT_NEAR(s.host->frameOfId("A").width(), 65, 0.01);
  s.startDrag("T1");
  s.hover({70, 20});
  EXPECT_EQ(s.order(), "_ A B C D");
  s.hover({74, 20});
  EXPECT_EQ(s.order(), "A _ B C D");
}

TEST(FavoriteTile, AClickActivatesTheFavoriteAndTheTooltipIsItsStoredTitle) {
  Sidebar s({"A", "B"});
  s.host->click(s.host->frameOfId("B").center());
  s.settle();
  EXPECT_EQ(s.activated, std::vector<std::string>{"B"});
  EXPECT_EQ(s.state->selectedTab(), "B");
  EXPECT_EQ(s.host->findId("B")->help(), "Title of B");
}

TEST(FavoritesGrid, DrawsTheHoveredAndSelectedTilesAndTheDashedPlaceholder) {
  Sidebar s({"A", "B", "C", "D", "E"});
  s.state->activate("C");
  s.hover(s.host->frameOfId("A").center());
  // A drag of T1 entering the grid after E, on the second row, handed
  // straight to the grid's drop handler so that the pointer stays on A.
  s.state->beginDrag("T1");
  for (const ui::Node* n : s.host->findAll([](const ui::Node& n) { return n.handlers() && n.handlers()->drop; })) {
    n->handlers()->drop->entered({{240, 70}, {"T1"}});
  }
  s.settle();
  ASSERT_TRUE(s.placeholder());

  ASSERT_TRUE(s.host->writePng(viewsupport::pngPath("favorites-grid.png"), s.theme.top).ok());
  const ui::Bitmap image = s.host->render(s.theme.top);
  auto pixel = [&](Point p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  // Inside a tile's corner, clear of the favicon.
  auto fillOf = [&](const std::string& id) {
    const Rect r = s.host->frameOfId(id);
    return Point{r.minX() + 8, r.midY()};
  };
  EXPECT_COLOR_NEAR(pixel(fillOf("A")), s.painted(s.theme.hover), "hovered tile");
  EXPECT_COLOR_NEAR(pixel(fillOf("B")), s.painted(s.theme.fill), "plain tile");
  EXPECT_COLOR_NEAR(pixel(fillOf("C")), s.painted(s.theme.card), "selected tile");
  EXPECT_COLOR_NEAR(pixel({4, 20}), s.theme.top, "the margin stays clear");

  const Rect p = *s.placeholder();
  EXPECT_COLOR_NEAR(pixel(p.center()), s.theme.top, "inside the placeholder");
  // Along its left edge, dashes in the text colour at half strength (the
  // pixel column holds most of the 1.5-point line) alternate with gaps.
  const Color full = viewsupport::composite(s.theme.text, 0.5, s.theme.top);
  bool dash = false;
  bool gap = false;
  for (double y = p.minY() + 12; y < p.maxY() - 12; y += 1) {
    const Color c = pixel({p.minX() + 1, y});
    if (viewsupport::near(c, full, 0.1) && !viewsupport::near(c, s.theme.top, 0.1)) dash = true;
    if (viewsupport::near(c, s.theme.top)) gap = true;
  }
  EXPECT_TRUE(dash);
  EXPECT_TRUE(gap);
}

TEST(FavoriteTile, ASelectedTileInADarkThemeHasALightOutlineAndNoShadow) {
  sidebar::Space night = viewsupport::space("N", "Night");
  night.color = sidebar::RGB{0.2, 0.25, 0.4};
  night.dark = true;
  for (const app::Theme& theme : {app::Theme::of(&night), app::Theme::light()}) {
    Sidebar s({"A", "B", "C", "D", "E"}, theme);  // a second row, so that the grid shows below A
    s.state->activate("A");
    s.settle();
    const ui::Bitmap image = s.host->render(theme.top);
    const Rect a = s.host->frameOfId("A");
    const Color card = s.painted(theme.card);
    // The outline lies just inside the tile's top edge.
    const Color edge = image.pixel(static_cast<int>(a.midX()), static_cast<int>(a.minY()));
    const Color expected = theme.dark ? viewsupport::composite(Color::white(), 0.7, card)
                                      : viewsupport::composite(Color::black(), 0.14, card);
    EXPECT_TRUE(viewsupport::near(edge, expected, 0.08)) << theme.dark << ": " << edge << " vs " << expected;
    // Just below the tile: the shadow in a light theme only.
    const Color below = image.pixel(static_cast<int>(a.midX()), static_cast<int>(a.maxY()));
    EXPECT_EQ(viewsupport::near(below, theme.top, 0.005), theme.dark) << below;
  }
}

TEST(FavoritesGrid, TilesMakeWayForThePlaceholderWithAShortEaseOut) {
  Sidebar s({"A", "B", "C", "D"});
  s.startDrag("T1");
  const double from = s.host->frameOfId("B").minX();
  s.host->moveTo({70, 20});  // the placeholder takes B's cell
  s.loop.runPending();
  s.loop.advance(FavoritesGrid::slotDuration / 2);
  s.loop.runPending();
  const double to = 8 + 2 * 62.25;
  const double halfway = s.host->frameOfId("B").minX();
  // An ease-out has covered more than half the way at half the time.
  EXPECT_GT(halfway, from + (to - from) / 2);
  EXPECT_LT(halfway, to - 0.5);
  s.loop.advance(FavoritesGrid::slotDuration);
  s.loop.runPending();
  EXPECT_NEAR(s.host->frameOfId("B").minX(), to, 0.01);
}
