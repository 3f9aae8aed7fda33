// Pointer input through a host: hit testing picks the topmost view that
// takes the pointer, hover enters and leaves views in order, and a click
// runs the action of the innermost view that takes clicks, alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "UI/Interaction.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Point;
using base::Rect;

namespace {

struct Log {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
};

struct CloseButton {
  std::function<void()> action;
  View body(Ctx& ctx) const {
    State<bool> over = ctx.state("over", false);
    return Symbol("xmark")
        .frame(24, 24)
        .background(RoundedRectangle(6).fill(*over ? Color::gray(0, 0.1) : Color::clear()))
        .contentShape(Shape::rectangle())
        .onHover([over](bool h) { over.set(h); })
        .onTap(action)
        .help("Close tab")
        .accessibilityLabel("Close tab");
  }
};

// A tab row as the sidebar draws it: the close button shows while hovered.
struct TabRow {
  std::string id;
  Log* log;
  View body(Ctx& ctx) const {
    State<bool> hovered = ctx.state("hovered", false);
    Log* l = log;
    const std::string name = id;
    return HStack(8, {Text(id).lineLimit(1), Spacer(),
                      If(*hovered, View(CloseButton{[l, name] { l->add("close " + name); }}))})
        .padding(Edges::leading, 9)
        .padding(Edges::trailing, 7)
        .frame({.height = 40})
        .background(RoundedRectangle(10).fill(*hovered ? Color::gray(0, 0.05) : Color::clear()))
        .contentShape(Shape::rectangle())
        .onHover([hovered](bool h) { hovered.set(h); })
        .onTap([l, name] { l->add("activate " + name); })
        .id(id);
  }
};

View rows(std::vector<std::string> ids, Log* log) {
  return VStack(0, {ForEach(ids, [](const std::string& s) { return s; },
                            [log](const std::string& s) { return TabRow{s, log}; }),
                    Spacer()});
}

}  // namespace

TEST(Interaction, HoveringARowShowsItsCloseButtonWhoseClickClosesWithoutActivating) {
  Log log;
  TestHost host(rows({"A", "B"}, &log), {257, 200});
  EXPECT_EQ(host.findLabel("Close tab"), nullptr);

  const Rect rowA = host.frameOfId("A");
  host.moveTo(rowA.center());
  const Node* close = host.findLabel("Close tab");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(rowA.contains(close->frame().center()));

  host.click(close->frame().center());
  EXPECT_EQ(log.lines, std::vector<std::string>{"close A"});

  host.click(host.frameOfText("A").center());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"close A", "activate A"}));

  // Moving to the other row moves the close button with the pointer.
  host.moveTo(host.frameOfId("B").center());
  ASSERT_NE(host.findLabel("Close tab"), nullptr);
  EXPECT_TRUE(host.frameOfId("B").contains(host.frameOfLabel("Close tab").center()));
  host.leaveWindow();
  EXPECT_EQ(host.findLabel("Close tab"), nullptr);
}

// A move that only moves the pointer builds nothing at once: the hover
// changes of a run of moves are built by the next layout, once; a press acts
// on the tree as its own hover change makes it (the close button the hover
// shows takes it).
TEST(Interaction, MovesBuildTheirHoverChangesOnceAtTheNextLayout) {
  Log log;
  TestHost host(rows({"t1", "t2", "t3"}, &log), {300, 200});
  host.root();
  const std::uint64_t before = host.host().builds();
  for (const double y : {20.0, 60.0, 100.0, 60.0}) host.moveTo({150, y});
  EXPECT_EQ(host.host().builds(), before);
  host.root();
  EXPECT_EQ(host.host().builds(), before + 1);
  ASSERT_NE(host.findLabel("Close tab"), nullptr);
  const Point close = host.frameOfLabel("Close tab").center();
  EXPECT_GT(close.y, 40);
  EXPECT_LT(close.y, 80);

  // Off the row and straight back with a press: the press sees the row
  // hovered again, with its close button.
  host.moveTo({150, 100});
  host.press(close);
  host.release(close);
  EXPECT_EQ(log.lines, std::vector<std::string>{"close t2"});
}

// A click that makes the window key (as a click into a panel does) is
// handled on the tree as it stands: the key window changes only the look,
// which the next layout builds.
TEST(Interaction, AClickThatMakesTheWindowKeyIsHandledWithoutBuildingFirst) {
  Log log;
  TestHost host(rows({"t1", "t2"}, &log), {300, 200});
  host.host().setKeyWindow(false);
  host.moveTo({150, 20});
  host.root();
  const std::uint64_t before = host.host().builds();
  host.host().setKeyWindow(true);
  EXPECT_TRUE(host.host().needsLayout());
  host.press({150, 20});
  host.release({150, 20});
  EXPECT_EQ(log.lines, std::vector<std::string>{"activate t1"});
  EXPECT_EQ(host.host().builds(), before);
  host.root();
  EXPECT_EQ(host.host().builds(), before + 1);
  EXPECT_FALSE(host.host().needsLayout());
}

TEST(Interaction, HoverEntersOuterViewsFirstAndLeavesInnerViewsFirst) {
  Log log;
  View view = VStack(0, {View(Color::gray(0.5))
                             .frame(20, 20)
                             .onHover([&](bool h) { log.add(std::string(h ? "enter" : "leave") + " inner"); }),
                         Spacer()})
                  .frame(100, 100)
                  .contentShape(Shape::rectangle())
                  .onHover([&](bool h) { log.add(std::string(h ? "enter" : "leave") + " outer"); });
  TestHost host(view, {100, 100});
  const Rect inner = host.findAll([](const Node& n) { return n.kind() == "shape"; }).front()->frame();

  host.moveTo(inner.center());      // from outside straight into both
  host.moveTo({inner.center().x + 1, inner.center().y});  // within: nothing changes
  host.moveTo({50, 80});            // out of the inner one only
  host.moveTo(inner.center());
  host.leaveWindow();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"enter outer", "enter inner", "leave inner", "enter inner",
                                                 "leave inner", "leave outer"}));
}

TEST(Interaction, HoverDoesNotNeedTheKeyWindow) {
  Log log;
  TestHost host(rows({"A"}, &log), {257, 100});
  host.host().setKeyWindow(false);
  host.moveTo(host.frameOfId("A").center());
  EXPECT_NE(host.findLabel("Close tab"), nullptr);
}

TEST(Interaction, ViewsMovingUnderAStillPointerAreEnteredAndLeft) {
  Log log;
  TestHost host(rows({"A", "B"}, &log), {257, 200});
  host.moveTo({100, 60});  // over B, the second row
  ASSERT_TRUE(host.frameOfId("B").contains(host.frameOfLabel("Close tab").center()));

  host.host().setRoot(rows({"B"}, &log));  // B moves up, away from the pointer
  host.root();
  host.root();  // the hover change redraws once more
  EXPECT_EQ(host.findLabel("Close tab"), nullptr);

  host.host().setRoot(rows({"C", "B"}, &log));  // and back under it
  host.root();
  host.root();
  ASSERT_NE(host.findLabel("Close tab"), nullptr);
  EXPECT_TRUE(host.frameOfId("B").contains(host.frameOfLabel("Close tab").center()));
}

TEST(Interaction, AClickRunsOnlyWhenItGoesDownAndUpOnTheSameView) {
  Log log;
  TestHost host(rows({"A", "B"}, &log), {257, 200});
  host.moveTo(host.frameOfId("A").center());
  const Point close = host.frameOfLabel("Close tab").center();
  host.press(close);
  host.release(host.frameOfText("A").center());  // slid off the button onto the row
  host.press(host.frameOfId("A").center());
  host.release(host.frameOfId("B").center());
  EXPECT_TRUE(log.lines.empty());
}

TEST(Interaction, HitTestingSkipsViewsThatIgnoreThePointerAndTakesTheTopmost) {
  Log log;
  auto tapper = [&](std::string name) { return [&log, name] { log.add(name); }; };
  View view = ZStack({
      View(Color::gray(0.2)).onTap(tapper("bottom")),
      View(Color::gray(0.4)).onTap(tapper("middle")),
      View(Color::gray(0.6)).onTap(tapper("ignored")).allowsHitTesting(false),
      View(Color::gray(0.8)).onTap(tapper("hidden")).hidden(),
      View(Color::clear()).onTap(tapper("clear")),  // draws nothing, so takes nothing
  });
  TestHost host(view.frame(50, 50), {50, 50});
  host.click({25, 25});

  // A content shape makes an undrawn area take the pointer; a clip cuts it off.
  TestHost shaped(VStack(0, {Spacer()}).frame(50, 50).contentShape(Shape::rectangle()).onTap(tapper("shape")),
                  {50, 50});
  shaped.click({5, 5});
  TestHost clipped(View(Color::gray(0.5)).frame(50, 50).onTap(tapper("outside")).frame(20, 20).clipped(), {20, 20});
  clipped.click({10, 10});
  // A shape that is only stroked takes the pointer on its line, not inside it.
  TestHost ringed(ZStack({View(Color::gray(0.5)).onTap(tapper("under")),
                          Rectangle().strokeBorder(Color::black(), {.lineWidth = 2}).onTap(tapper("ring"))})
                      .frame(50, 50),
                  {50, 50});
  ringed.click({25, 25});
  ringed.click({1, 25});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"middle", "shape", "outside", "under", "ring"}));
  EXPECT_EQ(clipped.hit({-10, -10}), nullptr);
}

TEST(Interaction, ADoubleClickIsASingleClickFirstAndOnlyViewsThatTakeSingleClicksGetBoth) {
  Log log;
  View header = View(Color::gray(0.5))
                    .frame(100, 40)
                    .onTap(2, [&] { log.add("double"); })
                    .onTap([&] { log.add("single"); });
  TestHost host(VStack(0, {header, View(Color::gray(0.3)).frame(100, 40).onTap([&] { log.add("plain"); })}),
                {100, 80});
  host.doubleClick({50, 20});
  host.doubleClick({50, 60});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"single", "double", "plain", "plain"}));
}

TEST(Interaction, ADisabledButtonTakesItsClickAndDoesNothing) {
  Log log;
  View row = HStack({Text("Row"), Button("Go", [&] { log.add("go"); }).disabled()})
                 .frame(200, 40)
                 .contentShape(Shape::rectangle())
                 .onTap([&] { log.add("row"); });
  TestHost host(row, {200, 40});
  host.click(host.frameOfText("Go").center());
  EXPECT_TRUE(log.lines.empty());
  host.click(host.frameOfText("Row").center());
  EXPECT_EQ(log.lines, std::vector<std::string>{"row"});
}

TEST(Interaction, APressAndDragFollowsThePointerInTheViewsCoordinatesUntilRelease) {
  std::vector<Point> seen;
  Log log;
  View field = View(Color::gray(0.5))
                   .frame(100, 50)
                   .onPressDrag([&](Point p, base::Size size) {
                     seen.push_back(p);
                     EXPECT_EQ(size, (base::Size{100, 50}));
                   })
                   .onTap([&] { log.add("tap"); })
                   .offset(20, 10);
  View view = ZStack(Alignment::topLeading(), {View(Color::clear()).frame(200, 100), field});
  TestHost host(view, {200, 100});
  host.click({30, 20});  // a plain click counts, and is no tap
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (Point{10, 10}));
  seen.clear();
  host.press({70, 30});
  host.moveTo({150, 90});  // beyond the view: still followed
  host.moveTo({-5, 40});
  host.release({-5, 40});
  host.moveTo({60, 30});  // the button is up: nothing more
  EXPECT_EQ(seen, (std::vector<Point>{{50, 20}, {130, 80}, {-25, 30}}));
  EXPECT_TRUE(log.lines.empty());

  // A button inside it takes its click alone.
  seen.clear();
  View withButton = ZStack({View(Color::gray(0.5)).frame(100, 50).onPressDrag([&](Point p, base::Size) { seen.push_back(p); }),
                            Button("Go", [&] { log.add("go"); })});
  TestHost inner(withButton, {100, 50});
  inner.click(inner.frameOfText("Go").center());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{"go"});
}

TEST(Interaction, AMenuButtonOpensItsMenuBelowItAndAnEmptyMenuNothing) {
  Log log;
  View button = Text("Profile")
                    .frame(80, 24)
                    .contentShape(Shape::rectangle())
                    .pullDownMenu([&] { return Menu{{MenuItem::command("Work", [&] { log.add("work"); })}}; })
                    .accessibilityLabel("menu");
  View empty = Text("None").frame(80, 24).contentShape(Shape::rectangle()).pullDownMenu([] { return Menu{}; });
  TestHost host(VStack(0, {button, empty}), {100, 60});
  host.click(host.frameOfText("None").center());
  EXPECT_TRUE(host.popups().empty());
  host.click(host.frameOfLabel("menu").center());
  ASSERT_EQ(host.popups().size(), 1u);
  EXPECT_EQ(host.popups()[0].kind, Popup::Kind::menu);
  EXPECT_EQ(host.popups()[0].anchor, host.frameOfLabel("menu"));
  EXPECT_TRUE(log.lines.empty());
}

TEST(Interaction, KeysGoToTheTopmostHandlerThatTakesThem) {
  Log log;
  View view = VStack({Text("a").onKey([&](const KeyEvent& e) {
                        if (e.key != Key::a) return false;
                        log.add("inner a");
                        return true;
                      }),
                      Text("b")})
                  .onKey([&](const KeyEvent& e) {
                    log.add("outer " + keyName(e.key));
                    return e.key == Key::b;
                  });
  TestHost host(view, {100, 100});
  EXPECT_TRUE(host.key(Key::a));
  EXPECT_TRUE(host.key(Key::b));
  EXPECT_FALSE(host.key(Key::c));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"inner a", "outer B", "outer C"}));
}

TEST(Tooltip, ShowsTheHelpOfTheViewUnderThePointerAfterTheDelay) {
  base::ManualRunLoop loop;
  Log log;
  TestHost host(rows({"A"}, &log), {257, 100}, {.loop = &loop});
  host.moveTo(host.frameOfId("A").center());
  loop.runPending();
  const Point close = host.frameOfLabel("Close tab").center();
  host.moveTo(close);
  loop.advance(Interaction::kTooltipDelay - 0.01);
  EXPECT_TRUE(host.popups().empty());
  host.moveTo({close.x + 1, close.y});  // moving within the same view keeps the timer
  loop.advance(0.01);
  ASSERT_EQ(host.popups().size(), 1u);
  EXPECT_EQ(host.popups()[0].kind, Popup::Kind::tooltip);
  EXPECT_EQ(host.popups()[0].anchor, Rect(close.x, close.y, 0, 16));
  EXPECT_NE(host.popup(0).findText("Close tab"), nullptr);

  host.moveTo(host.frameOfText("A").center());  // off the button: it goes
  EXPECT_TRUE(host.popups().empty());
  loop.advance(5);
  EXPECT_TRUE(host.popups().empty());  // the row has no help

  // A press hides it, and it does not come back while the pointer stays.
  host.moveTo(close);
  loop.advance(Interaction::kTooltipDelay);
  ASSERT_EQ(host.popups().size(), 1u);
  host.press(close);
  EXPECT_TRUE(host.popups().empty());
  host.release(close);
  loop.runPending();
  host.moveTo({close.x + 1, close.y});
  loop.advance(5);
  EXPECT_TRUE(host.popups().empty());
}

// A button whose label shows its pressed state behaves as a push button:
// pressed while the left button is down over it, released when the pointer
// leaves, pressed again when it comes back, and it acts only when released
// over it.
TEST(Interaction, APushButtonShowsPressedWhileTheButtonIsDownOverIt) {
  int runs = 0;
  const View button = Button([](bool pressed) { return Text(pressed ? "down" : "up").frame(80, 30); }, [&] { ++runs; });
  TestHost host(ZStack({View(Color::white()).frame(200, 100), button}), {200, 100});
  const Point over = host.frameOfText("up").center();
  const Point outside{10, 10};
  enum class Step { press, move, release };
  struct Case {
    Step step;
    Point at;
    const char* shown;
    int runs;
  };
  const std::vector<Case> steps = {
      {Step::move, over, "up", 0},        // hovering is not pressing
      {Step::press, over, "down", 0},
      {Step::move, outside, "up", 0},     // dragged off: released look
      {Step::move, over, "down", 0},      // back on: pressed again
      {Step::release, over, "up", 1},     // released over it: it acts
      {Step::press, over, "down", 1},
      {Step::move, outside, "up", 1},
      {Step::release, outside, "up", 1},  // released elsewhere: nothing
      {Step::move, over, "up", 1},        // the button is up: no press to show
      {Step::press, outside, "up", 1},    // a press elsewhere dragged onto it
      {Step::move, over, "up", 1},
      {Step::release, over, "up", 1},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Case& c = steps[i];
    switch (c.step) {
      case Step::press: host.press(c.at); break;
      case Step::move: host.moveTo(c.at); break;
      case Step::release: host.release(c.at); break;
    }
    EXPECT_NE(host.findText(c.shown), nullptr) << "step " << i;
    EXPECT_EQ(runs, c.runs) << "step " << i;
  }

  // A disabled one takes its press and never looks pressed.
  TestHost disabled(button.disabled(), {200, 100});
  disabled.press(over);
  EXPECT_NE(disabled.findText("up"), nullptr);
  disabled.release(over);
  EXPECT_EQ(runs, 1);
}

// A release that follows a press which changed nothing but the pressed
// button's look is read from the tree laid out at the press: the tap runs
// before any rebuild. Anything else that changed in between is laid out
// first, so a button gone by the release takes no tap.
TEST(Interaction, AReleaseAfterOnlyThePressedLookChangedTapsWithoutRebuildingFirst) {
  struct Case {
    const char* name;
    bool removedBeforeRelease;
    int taps;
  };
  for (const Case& c : {Case{"nothing else changed", false, 1}, Case{"the button removed", true, 0}}) {
    SCOPED_TRACE(c.name);
    bool shown = true;
    int taps = 0;
    std::uint64_t buildsAtTap = 0;
    TestHost* current = nullptr;
    struct Pressable {
      const bool* shown;
      std::function<void()> tapped;
      View body(Ctx&) const {
        if (!*shown) return Spacer();
        return Button([](bool pressed) { return Text(pressed ? "down" : "up").frame(80, 30); }, tapped);
      }
    };
    TestHost host(Pressable{&shown,
                            [&] {
                              ++taps;
                              buildsAtTap = current->host().builds();
                            }},
                  {200, 100});
    current = &host;
    const Point over = host.frameOfText("up").center();
    host.moveTo(over);
    host.press(over);
    const std::uint64_t buildsAtPress = host.host().builds();
    if (c.removedBeforeRelease) {
      shown = false;
      host.host().invalidate();
    }
    host.release(over);
    EXPECT_EQ(taps, c.taps);
    if (c.taps > 0) {
      EXPECT_EQ(buildsAtTap, buildsAtPress) << "rebuilt before the tap";
    }
    // The pressed look is gone at the next layout either way.
    EXPECT_EQ(host.findText("down"), nullptr);
  }
}
