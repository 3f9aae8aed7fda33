/*
 * Tests the rows of a Space's node list through layout, state and painted pixels. Fixture builds
 * one Space with fixed ids, and TodayList makes a NodeRows for each top-level node, reading the
 * list again at every build, so a change in the state appears once settle() has run. Tests act by
 * pointer, by key or by setting the state, then look at the node tree, at a rendered pixel or at
 * the fonts FontProbe has noted. Activations and drag starts arrive through callbacks on the state
 * and are kept in order.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/NodeRows.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "UI/DragSession.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "UI/TextFieldNode.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"

using base::Point;
using base::Rect;
using sidebar::Node;
using sidebar::NodeList;
using ui::Color;

namespace {

Node tab(std::string id, std::string title) {
  return Node{std::move(id), Node::Kind::tab, std::move(title), "https://example.org/", {}};
}
Node folder(std::string id, std::string title, NodeList children) {
  return Node{std::move(id), Node::Kind::folder, std::move(title), std::nullopt, std::move(children)};
}
// A split has no title or address of its own; its panes are ordinary tabs held as children.
Node split(std::string id, NodeList panes) {
  return Node{std::move(id), Node::Kind::split, "", std::nullopt, std::move(panes)};
}

// A text engine (the fixed-advance one unless told otherwise) noting the
// font each text was last measured with, so that tests can read a title's
// weight.
struct FontProbe final : ui::TextEngine {
  ui::FixedTextEngine fixed;
  // Points into the same object, so a probe must not be copied: the copy would go on measuring
  // with the first one's engine.
  ui::TextEngine* engine = &fixed;
  std::map<std::string, ui::Font> fonts;
  ui::TextMetrics measure(const ui::TextRequest& request) override {
    // A later measurement of the same text overwrites the earlier one, so after a redraw the map
    // tells the current weight. Titles in a test have to differ for this to be of use.
    fonts[std::string(request.text)] = request.font;
    return engine->measure(request);
  }
  void draw(cairo_t* cr, const ui::TextRequest& request, Point origin) override { engine->draw(cr, request, origin); }
  // Throws for a text that was never measured, so a missing title fails the test instead of
  // yielding a default weight.
  ui::Font::Weight weight(const std::string& text) const { return fonts.at(text).weight; }
};

// The current Space's Today list, stacked as the Space list stacks its
// rows, 1 point apart; read afresh at every build.
struct TodayList {
  sidebar::SidebarState* state;
  app::Theme theme;
  ui::View body(ui::Ctx&) const {
    // Rows are keyed by the node's id, not by position, so a row stays the same one when its
    // neighbours move or go. The 0 is the depth of the top level, and the spacer takes up the
    // height left below the rows.
    return ui::VStack(1, {ui::ForEach(state->space()->today, [](const Node& n) { return n.id; },
                                      [this](const Node& n) { return app::NodeRows{n, 0, state, theme}; }),
                          ui::Spacer()})
        .foreground(theme.text);
  }
};

// A Space whose Today list holds two tabs, a folder with a tab and a
// subfolder holding a tab two levels down, and a split of three panes.
struct Fixture {
  explicit Fixture(app::Theme chosen = app::Theme::light(), ui::TextEngine* text = nullptr) : theme(chosen) {
    // Has to happen before the host is made, as the host measures through this probe from its
    // first layout on.
    if (text) fonts.engine = text;
    sidebar::Space s = viewsupport::space("S", "Home");
    s.today = {tab("t1", "Alpha"), tab("t2", "Beta"),
               folder("f1", "Work", {tab("t3", "Gamma"), folder("f2", "Deep", {tab("t4", "Delta")})}),
               split("s1", {tab("p1", "One"), tab("p2", "Two"), tab("p3", "Three")})};
    state = viewsupport::stateWith({s});
    // Both callbacks are in place before the host exists, so no event can pass unrecorded.
    state->onActivate = [this](const Node& n) { activated.push_back(n.id); };
    state->onDragStart = [this](const std::string& id) { dragStarts.push_back(id); };
    host = std::make_unique<ui::TestHost>(controller.around(TodayList{state.get(), theme}), base::Size{257, 420},
                                          ui::TestHost::Options{.text = &fonts, .loop = &loop});
    host->root();
  }

  // The host is declared last and so destroyed first, while the state, loop, fonts and controller
  // it uses are still alive.
  app::Theme theme;
  FontProbe fonts;
  base::ManualRunLoop loop;
  actionsupport::RecordingController controller;
  std::unique_ptr<sidebar::SidebarState> state;
  std::vector<std::string> activated;
  std::vector<std::string> dragStarts;
  std::unique_ptr<ui::TestHost> host;

  // Redraws and lets animations end.
  void settle() {
    // The first run applies pending changes and so starts their animations, the advance of half a
    // second carries them past their end, and the last run draws the final state.
    loop.runPending();
    loop.advance(0.5);
    loop.runPending();
  }
  void hover(const std::string& id) {
    host->moveTo(host->frameOfId(id).center());
    settle();
  }
  void click(Point p) {
    host->click(p);
    settle();
  }
  // Where only a row's highlight shows: inside its trailing edge, clear of
  // the margin and of the close button.
  Point highlightOf(const std::string& id) {
    const Rect r = host->frameOfId(id);
    // The close button spans 218 to 242 in a row 257 wide, so x = 217 lies just left of it. Three
    // points below the top is above the title and the glyphs.
    return {r.maxX() - 40, r.minY() + 3};
  }
  // A colour of the theme as painted on the window's backdrop.
  Color painted(Color c) const { return viewsupport::composite(c, 1, theme.top); }
  Color pixel(Point p) { return host->render(theme.top).pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // The 18-point leading glyph inside a row.
  Rect glyphOf(const std::string& id) {
    const Rect row = host->frameOfId(id);
    // Matches on size and on the centre lying inside the row, and takes the first hit. With no hit
    // the expectation reports the id, and an empty rectangle lets the test go on.
    const auto found = host->findAll([&](const ui::Node& n) {
      return n.frame().size == base::Size{18, 18} && row.contains(n.frame().center());
    });
    EXPECT_FALSE(found.empty()) << id;
    return found.empty() ? Rect{} : found.front()->frame();
  }
  // Reads the live list, so indexes shift after a close or a move. At the start 0 and 1 are tabs,
  // 2 the folder and 3 the split.
  const NodeList& today() { return state->layout().spaces[0].today; }
};

}  // namespace

TEST(NodeRows, RowsAreFortyPointsHighWithTheGlyphInsetByDepth) {
  Fixture f;
  struct Case {
    const char* id;
    double glyphX;  // margin 8, then depth × 16 + 9
  } cases[] = {{"t1", 8 + 9}, {"f1", 8 + 9}, {"t3", 8 + 16 + 9}, {"f2", 8 + 16 + 9}, {"t4", 8 + 2 * 16 + 9}};
  for (const Case& c : cases) {
    const Rect row = f.host->frameOfId(c.id);
    EXPECT_EQ(row.height(), 40) << c.id;
    EXPECT_EQ(row.width(), 257) << c.id;
    // For "t4", two levels down, the glyph is at 8 + 2 × 16 + 9 = 49. Its title then starts at 49
    // + 18 + 8 = 75, the sum written out below.
    EXPECT_EQ(f.glyphOf(c.id).minX(), c.glyphX) << c.id;
  }
  // The title follows the glyph 8 points after it.
  EXPECT_EQ(f.host->frameOfText("Delta").minX(), 8 + 41 + 18 + 8);
}

TEST(NodeRows, ACollapsedFolderShowsOnlyItsRowAndClickingOpensItOneLevelDeeper) {
  Fixture f;
  EXPECT_NE(f.host->findSymbol("folder"), nullptr);
  EXPECT_NE(f.host->findText("Gamma"), nullptr);

  f.click(f.host->frameOfId("f1").center());
  EXPECT_TRUE(f.state->collapsed().contains("f1"));
  EXPECT_EQ(f.host->findText("Gamma"), nullptr);
  EXPECT_EQ(f.host->findText("Deep"), nullptr);
  // The filled symbol stands for a closed folder and the outlined one for an open folder.
  EXPECT_NE(f.host->findSymbol("folder.fill"), nullptr);
  // The inner folder was open and would still show the outlined symbol, so this also proves that
  // the whole subtree has gone, not just the tabs.
  EXPECT_EQ(f.host->findSymbol("folder"), nullptr);

  f.click(f.host->frameOfId("f1").center());
  EXPECT_FALSE(f.state->collapsed().contains("f1"));
  EXPECT_EQ(f.glyphOf("t3").minX(), 8 + 16 + 9);
  EXPECT_EQ(f.glyphOf("t4").minX(), 8 + 32 + 9);
  EXPECT_EQ(f.host->findSymbol("folder.fill"), nullptr);
  EXPECT_TRUE(f.activated.empty());  // toggling a folder activates nothing
}

TEST(NodeRows, TheFolderToggleAnimatesOverAFractionOfASecond) {
  Fixture f;
  const double below = f.host->frameOfId("s1").minY();
  // Clicks through the host, because the fixture's own click settles afterwards and would skip the
  // frames in between.
  f.host->click(f.host->frameOfId("f1").center());
  f.loop.runPending();
  f.loop.advance(0.05);
  f.loop.runPending();
  const double during = f.host->frameOfId("s1").minY();
  EXPECT_LT(during, below);  // the split row is on its way up
  f.loop.advance(0.2);
  f.loop.runPending();
  const double after = f.host->frameOfId("s1").minY();
  EXPECT_LT(after, during);
  // The split ends directly under the folder's row; the extra 1 is the stack's spacing.
  EXPECT_EQ(after, f.host->frameOfId("f1").maxY() + 1);
}

TEST(NodeRows, AFolderRowIsNeverSelectedOrClosableButLightsUnderThePointer) {
  Fixture f;
  // The state accepts a folder's id as the selection, so it is the row that has to refuse the
  // card.
  f.state->setSelectedTab("f1");
  f.settle();
  EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("f1")), f.theme.top, "unhovered folder");
  f.hover("f1");
  EXPECT_EQ(f.host->findLabel("Close tab"), nullptr);
  EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("f1")), f.painted(f.theme.hover), "hovered folder");
  EXPECT_EQ(f.fonts.weight("Work"), ui::Font::Weight::semibold);
  EXPECT_EQ(f.fonts.weight("Alpha"), ui::Font::Weight::regular);
}

TEST(NodeRows, TheSelectedRowKeepsItsCardWhileHoveredAndCastsAShadowOnlyInALightTheme) {
  sidebar::Space darkSpace = viewsupport::space("D", "Night");
  darkSpace.color = sidebar::RGB{0.2, 0.25, 0.4};
  darkSpace.dark = true;
  for (const app::Theme& theme : {app::Theme::light(), app::Theme::of(&darkSpace)}) {
    Fixture f(theme);
    f.state->setSelectedTab("t1");
    // Selected and hovered at once: the close button proves the hover took, and the colour check
    // shows that the card wins over the hover fill.
    f.hover("t1");
    EXPECT_NE(f.host->findLabel("Close tab"), nullptr);
    EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("t1")), f.painted(theme.card), theme.dark ? "dark card" : "light card");
    // Just under the card, between it and the next row.
    const Rect row = f.host->frameOfId("t1");
    // The y is the row's bottom edge, so the pixel falls in the 1-point gap before the next row,
    // where only a shadow can change the backdrop.
    const Color under = f.pixel({row.midX(), row.maxY()});
    // The loss of brightness summed over the three channels. The limits leave a gap between 0.003
    // and 0.005, so a rounding difference does not pass for a shadow.
    const double darker = (theme.top.red + theme.top.green + theme.top.blue) - (under.red + under.green + under.blue);
    if (theme.dark) {
      EXPECT_LT(darker, 0.003) << "no shadow in a dark theme";
    } else {
      EXPECT_GT(darker, 0.005) << "a faint shadow below the card";
    }
  }
}

TEST(NodeRows, TitlesAreTheLiveTitleWhenNotEmptyElseTheStoredOne) {
  struct Case {
    const char* id;
    std::optional<std::string> live;
    const char* shown;
  } cases[] = {
      {"t1", "Alpha live", "Alpha live"},
      {"t2", "", "Beta"},
      {"t3", std::nullopt, "Gamma"},
      {"f1", "Folder live", "Work"},  // a folder always shows its stored title
  };
  Fixture f;
  f.state->editLiveInfo([&](auto& info) {
    // Each id gets an entry, even the one without a live title, so a present entry with no title
    // is covered along with an empty one.
    for (const Case& c : cases) info[c.id].title = c.live;
  });
  f.settle();
  for (const Case& c : cases) {
    const ui::Node* text = f.host->findText(c.shown);
    ASSERT_NE(text, nullptr) << c.id;
    // The text must lie in its own row; finding it somewhere in the list would not show that the
    // titles went to the right nodes.
    EXPECT_TRUE(f.host->frameOfId(c.id).contains(text->frame().center())) << c.id;
  }
}

TEST(NodeRows, WhileRenamingTheFieldReplacesTheTitleAndABlankNameKeepsIt) {
  Fixture f;
  f.state->setRenaming("f1");
  f.settle();
  const auto fields = f.host->findAll([](const ui::Node& n) { return n.asTextField() != nullptr; });
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->asTextField()->value(), "Work");
  EXPECT_EQ(f.host->findText("Work"), nullptr);
  EXPECT_EQ(f.fonts.weight("Work"), ui::Font::Weight::semibold);  // the folder's font
  // The field has the keyboard without a click, which is what lets the test type right away.
  EXPECT_EQ(f.host->host().focusedField(), fields[0]->path());

  f.host->type("   ");
  f.host->key(ui::Key::returnKey);
  f.settle();
  EXPECT_EQ(f.state->renaming(), std::nullopt);
  // The blanks ended the renaming but were not stored; index 2 is the folder.
  EXPECT_EQ(f.today()[2].title, "Work");
  EXPECT_NE(f.host->findText("Work"), nullptr);

  f.state->setRenaming("t2");
  f.settle();
  // Typing replaces the old title instead of adding to it, as the result "Renamed" shows. The
  // three blanks above thus stood alone in the field.
  f.host->type("Renamed");
  f.host->key(ui::Key::returnKey);
  f.settle();
  EXPECT_EQ(f.today()[1].title, "Renamed");
  EXPECT_NE(f.host->findText("Renamed"), nullptr);
}

TEST(NodeRows, ASplitShowsItsPanesEvenlyWithDividersAndTheSelectedPaneInMediumWeight) {
  Fixture f;
  const Rect row = f.host->frameOfId("s1");
  std::set<double> dividers;  // a divider's frame and its shape share a place
  for (const ui::Node* n : f.host->findAll([](const ui::Node& n) { return n.frame().size == base::Size{1, 18}; })) {
    dividers.insert(n->frame().minX());
  }
  EXPECT_EQ(dividers.size(), 2u);
  const Rect one = f.host->frameOfId("p1"), two = f.host->frameOfId("p2"), three = f.host->frameOfId("p3");
  // The tolerance of a point allows for a width that does not divide evenly by three.
  EXPECT_NEAR(one.width(), two.width(), 1);
  EXPECT_NEAR(two.width(), three.width(), 1);
  EXPECT_EQ(one.minX(), row.minX() + 8);
  EXPECT_EQ(one.height(), 40);
  const auto favicons = f.host->findAll([&](const ui::Node& n) {
    return n.frame().size == base::Size{16, 16} && one.contains(n.frame().center());
  });
  ASSERT_EQ(favicons.size(), 1u);
  EXPECT_EQ(favicons[0]->frame().minX(), one.minX() + 7);
  EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("s1")), f.theme.top, "nothing selected");

  f.click(two.center());
  EXPECT_EQ(f.state->selectedTab(), "p2");
  // All the panes are activated, and the clicked one comes last, so it is the one that ends up in
  // front. The order matters as much as the members.
  EXPECT_EQ(f.activated, (std::vector<std::string>{"p1", "p3", "p2"}));  // the other panes first
  // Moves the pointer to below the last row, so that the card seen next comes from the selection
  // and not from the hover.
  f.host->moveTo({row.midX(), row.maxY() + 60});
  f.settle();
  EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("s1")), f.painted(f.theme.card), "a selected pane lights the whole row");
  EXPECT_EQ(f.fonts.weight("Two"), ui::Font::Weight::medium);
  EXPECT_EQ(f.fonts.weight("One"), ui::Font::Weight::regular);
  EXPECT_EQ(f.fonts.weight("Three"), ui::Font::Weight::regular);
}

TEST(NodeRows, TheCloseButtonOfAHoveredTabClosesItWithoutActivatingIt) {
  Fixture f;
  EXPECT_EQ(f.host->findLabel("Close tab"), nullptr);
  f.hover("t2");
  const ui::Node* button = f.host->findLabel("Close tab");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->help(), "Close tab");
  EXPECT_EQ(button->frame().size, (base::Size{24, 24}));
  // The button sits 7 points inside the row's margin of 8, so its right edge is at 242.
  EXPECT_EQ(button->frame().maxX(), 257 - 8 - 7);
  f.click(button->frame().center());
  EXPECT_TRUE(f.activated.empty());
  // The button lies on the row, and a click that went through to it would have selected and
  // activated the tab being closed.
  EXPECT_EQ(f.state->selectedTab(), std::nullopt);
  EXPECT_EQ(f.host->findText("Beta"), nullptr);
  ASSERT_FALSE(f.state->archive().empty());
  // With "t2" gone the folder moves up from index 2 to 1.
  EXPECT_EQ(f.today()[1].id, "f1");

  f.click(f.host->frameOfId("t1").center());  // a click elsewhere on a row activates
  EXPECT_EQ(f.activated, (std::vector<std::string>{"t1"}));
}

TEST(NodeRows, DraggingATabAFolderOrAPaneCarriesItsIdAndStartsTheStateDrag) {
  for (const char* id : {"t1", "f1", "p3"}) {
    Fixture f;
    std::shared_ptr<ui::DragSession> started;
    // Noted inside the signal, since the drop at the end of the gesture clears the state's own
    // value before the test could read it.
    std::optional<std::string> draggingAtStart;
    base::Subscription s = f.host->host().dragStarted().connect([&](std::shared_ptr<ui::DragSession> d) {
      started = std::move(d);
      draggingAtStart = f.state->dragging();
    });
    const Rect r = f.host->frameOfId(id);
    f.host->drag(r.center(), {r.midX(), r.midY() + 30});
    ASSERT_NE(started, nullptr) << id;
    EXPECT_EQ(started->items(), (std::vector<std::string>{id})) << id;
    // The drag is the state's while it lasts (a drop on a row ends it).
    EXPECT_EQ(draggingAtStart, id);
    // One entry means the state was told once per gesture, though the pointer moved on after the
    // start.
    EXPECT_EQ(f.dragStarts, (std::vector<std::string>{id}));
  }
}

TEST(NodeRows, ThePaintedListShowsTheCardTheHoverAndTheCloseButton) {
  ui::PangoTextEngine text;
  Fixture f(app::Theme::light(), &text);
  f.state->setSelectedTab("t1");
  f.hover("t2");
  const std::string path = viewsupport::pngPath("node-rows.png");
  ASSERT_TRUE(f.host->writePng(path, f.theme.top).ok());
  EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("t1")), f.painted(f.theme.card), "selected card");
  EXPECT_COLOR_NEAR(f.pixel(f.highlightOf("t2")), f.painted(f.theme.hover), "hovered row");
  // x = 4 is inside the 8-point margin, which neither the card nor the hover may fill.
  EXPECT_COLOR_NEAR(f.pixel({4, f.host->frameOfId("t1").midY()}), f.theme.top, "the margin stays clear");
  // The close button's glyph is drawn in the muted colour over the hover.
  const Rect button = f.host->frameOfLabel("Close tab");
  bool marked = false;
  ui::Bitmap image = f.host->render(f.theme.top);
  // Scans the button's middle line for any pixel unlike the hover fill; one is enough to show that
  // a glyph was drawn, whatever its exact shape.
  for (int x = static_cast<int>(button.minX()); x < button.maxX(); ++x) {
    if (!viewsupport::near(image.pixel(x, static_cast<int>(button.midY())), f.painted(f.theme.hover))) marked = true;
  }
  EXPECT_TRUE(marked);
}

// The rows are each other's drop targets: a tab dragged onto the middle of
// a folder's row goes into the folder, and onto the lower band of a tab's
// row just after it.
TEST(NodeRows, ARowDraggedOntoAnotherMovesThereThroughItsDropZones) {
  {
    // Each half has its own fixture, because the first drop changes the list that the second one
    // starts from.
    Fixture f;
    const Rect from = f.host->frameOfId("t1");
    const Rect folder = f.host->frameOfId("f1");
    // Rows are 40 high, so 20 is the exact middle.
    f.host->drag(from.center(), {folder.midX(), folder.minY() + 20});
    f.settle();
    // Four top-level nodes become three: the tab has left this level and is not merely copied into
    // the folder.
    ASSERT_EQ(f.today().size(), 3u);
    EXPECT_EQ(f.today()[0].id, "t2");
    const Node& work = f.today()[1];
    ASSERT_EQ(work.id, "f1");
    EXPECT_TRUE(std::ranges::any_of(work.children, [](const Node& n) { return n.id == "t1"; }));
    EXPECT_EQ(f.state->dragging(), std::nullopt);
  }
  {
    Fixture f;
    const Rect from = f.host->frameOfId("t1");
    const Rect target = f.host->frameOfId("t2");
    // 35 of 40 is in the lower band. The tab starts above its target, so it has to be taken out
    // first, which turns "t1", "t2" into "t2", "t1".
    f.host->drag(from.center(), {target.midX(), target.minY() + 35});
    f.settle();
    ASSERT_GE(f.today().size(), 2u);
    EXPECT_EQ(f.today()[0].id, "t2");
    EXPECT_EQ(f.today()[1].id, "t1");
  }
}
