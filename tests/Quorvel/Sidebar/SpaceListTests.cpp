// The Space list: its rows, the offsets it remembers per Space, what it
// tells the window's scroll model, scrolling the selected row into view,
// and the Today divider's "Clear" button and drops.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/ScrollModel.hpp"
#include "Quorvel/Sidebar/SpaceList.hpp"
#include "Quorvel/Sidebar/SwipePages.hpp"
#include "Quorvel/Sidebar/TodayDivider.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/Bitmap.hpp"
#include "UI/DragSession.hpp"
#include "UI/Painter.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Support/Frames.hpp"

using app::SpaceList;
using base::Point;
using base::Rect;
using sidebar::Node;
using sidebar::NodeList;
using ui::Color;

namespace {

Node tab(std::string id, std::string title = "") {
  if (title.empty()) title = "Title " + id;
  return Node{std::move(id), Node::Kind::tab, std::move(title), "https://example.org/", {}};
}
Node folder(std::string id, std::string title, NodeList children) {
  return Node{std::move(id), Node::Kind::folder, std::move(title), std::nullopt, std::move(children)};
}
Node split(std::string id, NodeList panes) {
  return Node{std::move(id), Node::Kind::split, "", std::nullopt, std::move(panes)};
}

NodeList tabs(const std::string& prefix, int count) {
  NodeList out;
  for (int i = 0; i < count; ++i) out.push_back(tab(prefix + std::to_string(i)));
  return out;
}

std::string ids(const NodeList& nodes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < nodes.size(); ++i) out << (i ? " " : "") << nodes[i].id;
  return out.str();
}

// "S1" pins p1 and holds 30 Today tabs and a collapsed folder; "S2" holds
// 30 Today tabs; "S3" pins one tab and has an empty Today list.
std::unique_ptr<sidebar::SidebarState> listState() {
  sidebar::Space one = viewsupport::space("S1", "One");
  one.pinned = {tab("p1")};
  one.today = tabs("t", 30);
  one.today.push_back(folder("cf", "Closed", {tab("hidden")}));
  sidebar::Space two = viewsupport::space("S2", "Two");
  two.today = tabs("u", 30);
  sidebar::Space three = viewsupport::space("S3", "Three");
  three.pinned = {tab("q1")};
  auto state = viewsupport::stateWith({one, two, three});
  state->toggleFolder("cf");
  return state;
}

// The lists of a sidebar window: one per page of the pager, as the sidebar
// view makes them.
ui::View pagesOf(sidebar::SidebarState* s, app::ScrollModel* scroll) {
  return app::SwipePages{s, [s, scroll](int i) {
                           return ui::View(SpaceList{.state = s,
                                                     .index = i,
                                                     .current = i == s->spaceIndex(),
                                                     .theme = app::Theme::of(s->spaceAt(i)),
                                                     .scroll = scroll});
                         }};
}

struct Window {
  Window(sidebar::SidebarState* s, base::ManualRunLoop& loop, ui::View root = {}) : state(s), loop(loop) {
    if (root.isEmpty()) root = pagesOf(s, &scroll);
    host = std::make_unique<ui::TestHost>(controller.around(root), base::Size{257, 400},
                                          ui::TestHost::Options{.loop = &loop});
    host->root();  // the first build, which schedules what it asks for
    settle();
  }

  // Redraws, lets animations end, and lets the scrolls that geometry
  // changes ask for take place; all within the scroll chrome's 1.2 s hide
  // delay, so a bar that a movement showed is still shown.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runPending();
      loop.advance(0.35);
    }
    loop.runPending();
  }
  // How far the list of the Space is scrolled; none when it is not shown.
  std::optional<double> offsetOf(const std::string& spaceId) {
    for (const ui::Node* n : host->findAll([](const ui::Node& n) { return n.kind() == "scroll"; })) {
      if (n->path().find("#" + spaceId + "/") == std::string::npos) continue;
      return n->frame().y() - n->children().front()->frame().y();
    }
    return std::nullopt;
  }
  void scrollBy(Point at, double dy) {
    EXPECT_TRUE(host->scroll(at, 0, -dy));
    settle();
  }
  // The divider: the only full-width node 13 points high.
  Rect divider() {
    const auto found =
        host->findAll([](const ui::Node& n) { return n.frame().height() == 13 && n.frame().width() == 257; });
    EXPECT_FALSE(found.empty());
    return found.empty() ? Rect{} : found.front()->frame();
  }

  sidebar::SidebarState* state;
  base::ManualRunLoop& loop;
  app::ScrollModel scroll;
  actionsupport::RecordingController controller;
  std::unique_ptr<ui::TestHost> host;
};

struct Fixture : ::testing::Test {
  Fixture() { SpaceList::forgetSavedOffsets(); }
  ~Fixture() override { SpaceList::forgetSavedOffsets(); }
  base::ManualRunLoop loop;
  std::unique_ptr<sidebar::SidebarState> state = listState();
};

using SpaceListTest = Fixture;

}  // namespace

TEST_F(SpaceListTest, ShowsPinnedRowsTheDividerTodayRowsAndNewTabOnePointApart) {
  Window w(state.get(), loop);
  const Rect p1 = w.host->frameOfId("p1");
  EXPECT_EQ(p1.minY(), 3);  // the top inset
  const Rect divider = w.divider();
  EXPECT_EQ(divider.minY(), p1.maxY() + 1);
  EXPECT_EQ(w.host->frameOfId("t0").minY(), divider.maxY() + 1);
  EXPECT_EQ(w.host->frameOfId("t1").minY(), w.host->frameOfId("t0").maxY() + 1);
  EXPECT_EQ(w.host->findId("hidden"), nullptr);

  w.scrollBy({128, 200}, 10000);
  const Rect newTab = w.host->frameOfId("newtab");
  EXPECT_EQ(newTab.minY(), w.host->frameOfId("cf").maxY() + 1);
  EXPECT_EQ(w.host->frameOfId("end").minY(), newTab.maxY() + 1);
  EXPECT_EQ(w.host->frameOfId("end").maxY(), 400);  // scrolled to the very end
  w.host->click(newTab.center());
  // A new tab, not the current one.
  EXPECT_EQ(w.controller.calls, std::vector<std::string>{"openCommandBar newTab One"});
}

TEST_F(SpaceListTest, AListReturnsToWhereItsSpaceWasLeftAlsoInAnotherWindow) {
  {
    Window w(state.get(), loop);
    w.scrollBy({128, 200}, 200);
    EXPECT_EQ(w.offsetOf("S1"), 200);

    state->setSpaceIndex(1);
    w.settle();
    EXPECT_EQ(w.offsetOf("S1"), std::nullopt);
    EXPECT_EQ(w.offsetOf("S2"), 0);
    w.scrollBy({128, 200}, 80);

    state->setSpaceIndex(0);
    w.settle();
    EXPECT_EQ(w.offsetOf("S1"), 200);
  }
  // The window closed; another one opens on the same Spaces.
  Window again(state.get(), loop);
  EXPECT_EQ(again.offsetOf("S1"), 200);
  state->setSpaceIndex(1);
  again.settle();
  EXPECT_EQ(again.offsetOf("S2"), 80);

  // A new run of the application remembers nothing.
  SpaceList::forgetSavedOffsets();
  Window fresh(state.get(), loop);
  EXPECT_EQ(fresh.offsetOf("S2"), 0);
}

TEST_F(SpaceListTest, AnOffsetOfZeroIsRememberedButNeverRestored) {
  struct Case {
    const char* what;
    std::optional<double> saved;
    double shown;
    bool bar;  // the restore moved the list, so the bar shows
  } cases[] = {
      {"nothing remembered", std::nullopt, 0, false},
      {"the top remembered", 0, 0, false},
      {"an offset remembered", 150, 150, true},
  };
  for (const Case& c : cases) {
    SpaceList::forgetSavedOffsets();
    if (c.saved) SpaceList::savedOffset()["S1"] = *c.saved;
    Window w(state.get(), loop);
    EXPECT_EQ(w.offsetOf("S1"), c.shown) << c.what;
    EXPECT_EQ(w.scroll.showBar(), c.bar) << c.what;
    // Whatever happened, the model describes the list as it stands.
    EXPECT_EQ(w.scroll.metrics().offset, c.shown) << c.what;
    EXPECT_GT(w.scroll.metrics().content, 400) << c.what;
    EXPECT_EQ(w.scroll.metrics().visible, 400) << c.what;
    EXPECT_EQ(SpaceList::savedOffset().at("S1"), c.shown) << c.what;
  }
}

TEST_F(SpaceListTest, AListWithoutItsSpaceShowsTheDividerAndNewTabOnlyAndKeepsNoOffset) {
  app::ScrollModel scroll;
  const SpaceList gone{.state = state.get(), .index = 9, .current = true, .theme = app::Theme::light(), .scroll = &scroll};
  Window w(state.get(), loop, gone);
  EXPECT_NE(w.host->findText("New Tab"), nullptr);
  EXPECT_EQ(w.divider().minY(), 3);
  EXPECT_EQ(w.host->frameOfId("newtab").minY(), 3 + 13 + 1);
  EXPECT_TRUE(w.host->findAll([](const ui::Node& n) { return n.text().starts_with("Title "); }).empty());
  EXPECT_TRUE(SpaceList::savedOffset().empty());
  EXPECT_EQ(scroll.metrics().visible, 400);
}

TEST_F(SpaceListTest, OnlyTheCurrentListFeedsTheScrollModelAndTheNeighbourTakesOverAtOnce) {
  SpaceList::savedOffset()["S2"] = 120;
  Window w(state.get(), loop);
  state->setSwipeOffset(-100);  // "Two" comes in from the right
  w.settle();
  EXPECT_EQ(w.offsetOf("S2"), 120);  // the neighbour restored its own offset
  EXPECT_EQ(w.scroll.metrics().offset, 0);
  EXPECT_FALSE(w.scroll.showBar());

  w.scrollBy({50, 200}, 30);
  EXPECT_EQ(w.offsetOf("S1"), 30);
  EXPECT_EQ(w.scroll.metrics().offset, 30);
  EXPECT_TRUE(w.scroll.showBar());
  const std::int64_t tick = w.scroll.tick();
  EXPECT_GT(tick, 0);

  // The swipe commits: "Two" becomes current without moving.
  state->setSwipeLeaving(true);
  state->setSwipeOffset(-257);
  w.settle();
  EXPECT_EQ(w.scroll.metrics().offset, 30);
  state->setSpaceIndex(1);
  state->setSwipeOffset(0);
  state->setSwipeLeaving(false);
  w.settle();
  EXPECT_EQ(w.offsetOf("S2"), 120);
  EXPECT_EQ(w.scroll.metrics().offset, 120);
  EXPECT_EQ(w.scroll.tick(), tick);  // nothing scrolled
}

TEST_F(SpaceListTest, SelectingATabScrollsItsRowToTheMiddleAndSelectingNothingScrollsNothing) {
  Window w(state.get(), loop);
  state->setSelectedTab("t20");
  w.loop.runPending();
  w.loop.advance(0.1);
  w.loop.runPending();
  const double during = *w.offsetOf("S1");
  w.settle();
  const Rect row = w.host->frameOfId("t20");
  EXPECT_NEAR(row.midY(), 200, 1);
  const double there = *w.offsetOf("S1");
  EXPECT_GT(during, 0);  // on its way, over a fraction of a second
  EXPECT_LT(during, there);

  for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("hidden")}) {
    state->setSelectedTab(id);
    w.settle();
    EXPECT_EQ(w.offsetOf("S1"), there) << id.value_or("nothing");
  }

  // The neighbour shown during a swipe does not follow the selection.
  state->setSwipeOffset(-100);
  w.settle();
  state->setSelectedTab("u25");
  w.settle();
  EXPECT_EQ(w.offsetOf("S2"), 0);
}

TEST_F(SpaceListTest, ClearShowsOnlyOverTheDividerOfANonEmptyTodayListAndArchivesIt) {
  const std::string help = "Archive this Space's Today tabs (Ctrl+Shift+K)";
  struct Case {
    const char* what;
    int space;
    bool hover;
    bool shown;
  } cases[] = {
      {"hovered with Today tabs", 0, true, true},
      {"not hovered", 0, false, false},
      {"hovered over an empty Today list", 2, true, false},
  };
  for (const Case& c : cases) {
    auto s = listState();
    s->setSpaceIndex(c.space);
    Window w(s.get(), loop);
    const Rect divider = w.divider();
    w.host->moveTo(c.hover ? Point{60, divider.midY()} : Point{60, divider.maxY() + 20});
    w.settle();
    EXPECT_EQ(w.host->findText("Clear") != nullptr, c.shown) << c.what;
    if (!c.shown) continue;
    EXPECT_NE(w.host->findSymbol("arrow.down"), nullptr) << c.what;
    EXPECT_FALSE(w.host->findAll([&](const ui::Node& n) { return n.help() == help; }).empty()) << c.what;
  }

  state->setSpaceIndex(1);  // "Two": thirty Today tabs
  Window w(state.get(), loop);
  const Rect divider = w.divider();
  w.host->moveTo({60, divider.midY()});
  w.settle();
  ASSERT_NE(w.host->findText("Clear"), nullptr);
  w.host->moveTo({60, divider.maxY() + 20});
  w.settle();
  EXPECT_EQ(w.host->findText("Clear"), nullptr);  // gone with the pointer

  w.host->moveTo({60, divider.midY()});
  w.settle();
  w.host->click(w.host->frameOfText("Clear").center());
  w.settle();
  EXPECT_TRUE(state->layout().spaces[1].today.empty()) << ids(state->layout().spaces[1].today);
  EXPECT_EQ(state->archive().size(), 30u);
  EXPECT_EQ(ids(state->layout().spaces[0].today).substr(0, 5), "t0 t1");  // the other Space keeps its tabs
  EXPECT_EQ(w.host->findText("Clear"), nullptr);
}

TEST_F(SpaceListTest, IdsDroppedOnTheDividerGoToTheTopOfTodayAsOneUndoStep) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    std::string today;  // its first four
    std::size_t steps;
    bool taken = true;
  } cases[] = {
      {"two tabs", {"t3", "t5"}, "t5 t3 t0 t1", 1},
      {"a pinned tab", {"p1"}, "p1 t0 t1 t2", 1},
      {"a known and an unknown id", {"nowhere", "t2"}, "t2 t0 t1 t3", 1},
      {"an id that names nothing", {"nowhere"}, "t0 t1 t2 t3", 0},
      {"a tab already at the top", {"t0"}, "t0 t1 t2 t3", 0},
      {"a drag without text", {}, "t0 t1 t2 t3", 0, false},
  };
  for (const Case& c : cases) {
    auto s = listState();
    const sidebar::ArcLayout before = s->layout();
    app::ScrollModel scroll;
    const ui::View source = ui::View(Color::gray(0.5))
                                .frame({.height = 40})
                                .contentShape(ui::Shape::rectangle())
                                .onDrag([items = c.items, st = s.get()] {
                                  if (!items.empty()) st->beginDrag(items.front());
                                  return ui::DragPayload{items, {"/tmp/a file"}};
                                });
    Window w(s.get(), loop,
             ui::VStack(0, {source, SpaceList{.state = s.get(),
                                              .index = 0,
                                              .current = true,
                                              .theme = app::Theme::light(),
                                              .scroll = &scroll}}));
    std::optional<bool> taken;
    base::Subscription ended;
    base::Subscription started = w.host->host().dragStarted().connect([&](std::shared_ptr<ui::DragSession> d) {
      ended = d->ended().connect([&](bool t) { taken = t; });
    });
    w.host->drag({128, 20}, w.divider().center());
    w.settle();
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(s->dragging(), std::nullopt) << c.what;
    const NodeList& today = s->layout().spaces[0].today;
    EXPECT_EQ(ids({today.begin(), today.begin() + 4}), c.today) << c.what;
    EXPECT_EQ(s->data().layoutUndo().size(), c.steps) << c.what;

    s->undo();  // one undo puts the whole drop back
    EXPECT_EQ(s->layout(), before) << c.what;
  }
}

TEST_F(SpaceListTest, TitlesDrawAsOneTruncatedLineOfPlainText) {
  const std::string markup = "<b>bold</b> &amp; <i>&";
  const std::string controls = "line\nbreak\r\ttab\x07" "bell";
  const std::string longTitle(10000, 'W');
  sidebar::Space s = viewsupport::space("T", "Titles");
  s.today = {tab("short", "Plain"), tab("markup", markup), tab("controls", controls), tab("long", longTitle)};
  auto titled = viewsupport::stateWith({s});
  ui::PangoTextEngine text;
  app::ScrollModel scroll;
  actionsupport::RecordingController controller;
  ui::TestHost host(controller.around(SpaceList{
                        .state = titled.get(), .index = 0, .current = true, .theme = app::Theme::light(), .scroll = &scroll}),
                    {257, 400}, ui::TestHost::Options{.text = &text});
  const double lineHeight = host.frameOfText("Plain").height();
  for (const auto& [id, title] : {std::pair<std::string, std::string>{"markup", markup},
                                  {"controls", controls},
                                  {"long", longTitle}}) {
    const Rect row = host.frameOfId(id);
    EXPECT_EQ(row.height(), 40) << id;
    const ui::Node* shown = host.findText(title);
    ASSERT_NE(shown, nullptr) << id;
    EXPECT_EQ(shown->frame().height(), lineHeight) << id;
    EXPECT_LE(shown->frame().maxX(), row.maxX() - 8 - 7) << id;
  }
  // Markup is not read as such: the tags take room of their own.
  const double plainWidth = text.measure({.text = "bold & &", .font = ui::Font::system(14)}).size.width;
  EXPECT_GT(host.frameOfText(markup).width(), plainWidth + 20);
}

TEST_F(SpaceListTest, ThePaintedListShowsPinnedRowsAFolderASplitTheSelectionAndTheHover) {
  sidebar::Space s = viewsupport::space("P", "Painted");
  s.pinned = {tab("pin", "Pinned page"), folder("fold", "Work", {tab("inner", "Inside the folder")})};
  s.today = {split("sp", {tab("left", "Left"), tab("right", "Right")}), tab("sel", "Selected tab"),
             tab("hov", "Hovered tab"), tab("plain", "Plain tab")};
  auto painted = viewsupport::stateWith({s});
  painted->setSelectedTab("sel");
  ui::PangoTextEngine text;
  app::ScrollModel scroll;
  const app::Theme theme = app::Theme::light();
  actionsupport::RecordingController controller;
  ui::TestHost host(
      controller.around(SpaceList{.state = painted.get(), .index = 0, .current = true, .theme = theme, .scroll = &scroll}),
      {257, 460}, ui::TestHost::Options{.text = &text, .loop = &loop});
  loop.runPending();
  host.moveTo(host.frameOfId("hov").center());
  loop.runPending();
  loop.advance(0.5);
  loop.runPending();

  const std::string path = viewsupport::pngPath("space-list.png");
  ASSERT_TRUE(host.writePng(path, theme.top).ok());
  const ui::Bitmap image = host.render(theme.top);
  auto pixel = [&](Point p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  auto highlight = [&](const std::string& id) {
    const Rect r = host.frameOfId(id);
    return Point{r.maxX() - 40, r.minY() + 3};
  };
  EXPECT_COLOR_NEAR(pixel(highlight("sel")), viewsupport::composite(theme.card, 1, theme.top), "the selected card");
  EXPECT_COLOR_NEAR(pixel(highlight("hov")), viewsupport::composite(theme.hover, 1, theme.top), "the hovered row");
  EXPECT_COLOR_NEAR(pixel(highlight("plain")), theme.top, "a plain row");
  EXPECT_COLOR_NEAR(pixel({4, host.frameOfId("sel").midY()}), theme.top, "the margin");

  // The divider's rule, in the muted colour, faint.
  Rect divider;
  for (const ui::Node* n : host.findAll([](const ui::Node& n) { return n.frame().height() == 13; })) {
    divider = n->frame();
  }
  EXPECT_EQ(divider.minY(), host.frameOfId("inner").maxY() + 1);
  EXPECT_COLOR_NEAR(pixel({128, divider.minY() + 6}), viewsupport::composite(theme.muted, 0.3, theme.top), "the rule");
  EXPECT_COLOR_NEAR(pixel({10, divider.minY() + 6}), theme.top, "beside the rule");

  // Something is drawn where each title and glyph stands.
  for (const char* shown : {"Pinned page", "Work", "Inside the folder", "Left", "Right", "New Tab"}) {
    const Rect r = host.frameOfText(shown);
    bool marked = false;
    for (int x = static_cast<int>(r.minX()); x < r.maxX() && !marked; ++x) {
      for (int y = static_cast<int>(r.minY()); y < r.maxY() && !marked; ++y) {
        marked = !viewsupport::near(image.pixel(x, y), theme.top, 0.1);
      }
    }
    EXPECT_TRUE(marked) << shown;
  }
  EXPECT_NE(host.findSymbol("folder"), nullptr);
  EXPECT_NE(host.findSymbol("plus"), nullptr);
}

// Rows whose node, title, selection and hover stay the same are kept from
// one build to the next; a row where any of them changed, or that moved, is
// shown anew, and the window painted again only where it changed shows
// exactly what a whole paint of it shows, at every frame of what a change
// sets going (the list's scroll to keep its rows in place), whether the
// paint comes with the frame that rebuilt the tree or comes first and
// rebuilds it itself (an exposure before the frame).
TEST_F(SpaceListTest, EveryRowThatChangedOrMovedIsShownAnewAndPaintedWhereItChanged) {
  struct Change {
    const char* what;
    std::function<void(sidebar::SidebarState&, ui::TestHost&)> make;
    std::vector<std::string> shown;  // titles, top to bottom
  };
  const std::vector<Change> changes = {
      {"a title", [](sidebar::SidebarState& s, ui::TestHost&) { s.rename("t3", "A new title"); },
       {"Title t2", "A new title", "Title t4"}},
      {"the selection", [](sidebar::SidebarState& s, ui::TestHost&) { s.setSelectedTab("t4"); },
       {"A new title", "Title t4", "Title t5"}},
      {"the selection moved on", [](sidebar::SidebarState& s, ui::TestHost&) { s.setSelectedTab("t2"); },
       {"Title t2", "A new title", "Title t4"}},
      {"a hover", [](sidebar::SidebarState&, ui::TestHost& h) { h.moveTo(h.frameOfId("t5").center()); },
       {"Title t5"}},
      {"the hover moved on", [](sidebar::SidebarState&, ui::TestHost& h) { h.moveTo(h.frameOfId("t6").center()); },
       {"Title t6"}},
      {"a row above closed: those below move up", [](sidebar::SidebarState& s, ui::TestHost&) { s.close("t1"); },
       {"Title t0", "Title t2", "A new title"}},
      {"nothing", [](sidebar::SidebarState&, ui::TestHost&) {}, {"Title t0", "Title t2"}},
  };
  struct Painting {
    const char* how;
    bool beforeTheFrame;  // painted once the change's turn is over, before the frame rebuilds
    bool onFrames;        // painted on each frame after that
  };
  const Painting paintings[] = {
      {"on every frame", false, true},
      {"also when exposed while a rebuild waits for its frame", true, true},
      {"only when exposed, before each frame", true, false},
  };

  for (const Painting& painting : paintings) {
    SCOPED_TRACE(painting.how);
    // A window of its own for each way of painting, from the same start.
    SpaceList::forgetSavedOffsets();
    base::ManualRunLoop frames;
    const std::unique_ptr<sidebar::SidebarState> list = listState();
    ui::PangoTextEngine text;
    app::ScrollModel scroll;
    actionsupport::RecordingController controller;
    const base::Size size{257, 400};
    ui::TestHost host(controller.around(SpaceList{.state = list.get(),
                                                  .index = 0,
                                                  .current = true,
                                                  .theme = app::Theme::of(list->spaceAt(0)),
                                                  .scroll = &scroll}),
                      size, ui::TestHost::Options{.text = &text, .loop = &frames});
    ui::Bitmap pixels(257, 400);
    // Paints where the window changed, and counts the pixels that differ
    // from the tree painted whole. Compared at once: looking a row up lays
    // the tree out, and a build asked for since the paint (the list's scroll
    // following its geometry) would give a tree no paint has shown yet.
    auto paintAndCompare = [&] { return viewsupport::paintChangesAndCountDiffering(host.host(), pixels, text); };
    frames.runPending();
    paintAndCompare();

    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      change.make(*list, host);
      if (painting.beforeTheFrame) {
        frames.runPending();
        EXPECT_EQ(paintAndCompare(), 0) << "exposed before the frame";
      }
      // Every frame until all it set going has come to rest, and a while more.
      for (int frame = 0; painting.onFrames && frame * ui::Animator::kFrameInterval < 1.0; ++frame) {
        testsupport::nextFrame(frames);
        const int differing = paintAndCompare();
        EXPECT_EQ(differing, 0) << "frame " << frame;
        if (differing != 0) break;  // one failure a change says enough
      }
      double y = -1;
      for (const std::string& title : change.shown) {
        ASSERT_NE(host.findText(title), nullptr) << title;
        EXPECT_GT(host.frameOfText(title).minY(), y) << title;
        y = host.frameOfText(title).minY();
      }
    }
    // What each change shows, read from the tree as last built.
    EXPECT_EQ(host.findText("Title t3"), nullptr);
    EXPECT_EQ(host.findText("Title t1"), nullptr);
  }
}

// A title changed in place leaves the list's ids as they were, and the list
// trusts that without comparing them; every change of which rows stand in
// it, or in which order, must still reach it, each right after a title
// change, with every row built under its own id.
TEST_F(SpaceListTest, RowsAddedRemovedMovedOrOpenedAfterATitleChangeAreShownUnderTheirOwnIds) {
  struct Change {
    const char* what;
    std::function<void(sidebar::SidebarState&)> make;
    std::vector<std::string> shown;  // ids of the first rows, top to bottom; ">": in a folder
  };
  const std::vector<Change> changes = {
      {"a row closed", [](sidebar::SidebarState& s) { s.close("t1"); }, {"p1", "t0", "t2", "t3"}},
      {"a row moved down", [](sidebar::SidebarState& s) { s.move("t0", sidebar::Drop::after("t3")); },
       {"p1", "t2", "t3", "t0", "t4"}},
      {"a row moved from the pinned list to the top of Today",
       [](sidebar::SidebarState& s) { s.move("p1", sidebar::Drop::todayTop(0)); }, {"p1", "t2", "t3", "t0"}},
      {"a folder moved up", [](sidebar::SidebarState& s) { s.move("cf", sidebar::Drop::before("t2")); },
       {"p1", "cf", "t2", "t3"}},
      {"the folder opened", [](sidebar::SidebarState& s) { s.toggleFolder("cf"); }, {"p1", "cf", ">hidden", "t2"}},
      {"a move undone", [](sidebar::SidebarState& s) {
         s.undoable([&] { s.move("t3", sidebar::Drop::before("p1")); });
         s.undo();
       },
       {"p1", "cf", ">hidden", "t2", "t3"}},
      {"a move kept", [](sidebar::SidebarState& s) {
         s.undoable([&] { s.move("t3", sidebar::Drop::before("p1")); });
       },
       {"t3", "p1", "cf", ">hidden", "t2"}},
      {"a folder of one tab dissolved: the tab stands where the folder stood",
       [](sidebar::SidebarState& s) { s.deleteFolder("cf"); }, {"t3", "p1", "hidden", "t2"}},
  };

  Window w(state.get(), loop);
  int renamed = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // A title change first: a build in which the ids are taken as unchanged.
    state->rename("t5", "Renamed " + std::to_string(++renamed));
    w.settle();
    ASSERT_NE(w.host->findText("Renamed " + std::to_string(renamed)), nullptr);
    change.make(*state);
    w.settle();
    double y = -1;
    for (const std::string& shown : change.shown) {
      const bool nested = shown.starts_with(">");
      const std::string id = nested ? shown.substr(1) : shown;
      const std::string title = id == "cf" ? "Closed" : "Title " + id;
      const ui::Node* row = w.host->findText(title);
      ASSERT_NE(row, nullptr) << title;
      // A row of the list stands at its own id right below the stack (the
      // pinned list is its first child, Today its third).
      const std::string& path = row->path();
      if (nested) {
        EXPECT_NE(path.find("/#" + id + "/"), std::string::npos) << title << " built at " << path;
      } else {
        EXPECT_TRUE(path.find("/0/#" + id + "/") != std::string::npos ||
                    path.find("/2/#" + id + "/") != std::string::npos)
            << title << " built at " << path;
      }
      EXPECT_GT(row->frame().minY(), y) << title;
      y = row->frame().minY();
    }
  }
}
