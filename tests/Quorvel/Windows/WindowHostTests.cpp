// The window host and the sidebar panel over the in-memory window system.

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Base/LoopCore.hpp"
#include "Base/Observed.hpp"
#include "Base/TestPipe.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Windows/SidebarPanel.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "Support/Frames.hpp"
#include "UI/Alert.hpp"
#include "UI/Animator.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Interaction.hpp"
#include "UI/Presenter.hpp"
#include "UI/TextField.hpp"
#include "UI/Views.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Sidebar/SpaceStrip.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace {

using app::SidebarPanel;
using app::WindowHost;
using base::Rect;
using platform::FakeWindow;
using platform::Key;
using platform::KeyEvent;
using platform::Modifiers;

// A view that fills the window with a colour read from a model field.
struct Swatch {
  const base::Observed<ui::Color>* color;
  ui::View body(ui::Ctx&) const { return ui::View(color->get()); }
};

std::uint32_t argb(int r, int g, int b) {
  return 0xff000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

// A text field over a title of its own, focused while `focused` holds.
ui::View titleField(const std::shared_ptr<bool>& focused) {
  auto text = std::make_shared<std::string>("title");
  return ui::TextField("", ui::Binding<std::string>([text] { return *text; },
                                                    [text](std::string v) { *text = std::move(v); }))
      .focused(ui::Binding<bool>([focused] { return *focused; }, [focused](bool v) { *focused = v; }));
}

class WindowHostTest : public ::testing::Test {
 protected:
  FakeWindow& fake(WindowHost& host) { return *system.window(host.window().id()); }

  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
};

TEST_F(WindowHostTest, TheViewIsPaintedIntoTheWindowOnTheNextTurn) {
  base::Observed<ui::Color> color{ui::Color::rgb255(10, 20, 30)};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
  EXPECT_EQ(fake(host).presentCount(), 0);
  loop.runPending();
  EXPECT_EQ(fake(host).presentCount(), 1);
  EXPECT_EQ(fake(host).presented().pixel(20, 15), argb(10, 20, 30));
}

TEST_F(WindowHostTest, AWindowOrderedFrontBeforeItsFirstTurnShowsItsContentFromItsFirstImage) {
  base::Observed<ui::Color> color{ui::Color::rgb255(10, 20, 30)};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
  host.orderFront();
  EXPECT_TRUE(host.window().isVisible());
  ASSERT_EQ(fake(host).presentCount(), 1) << "painted as it came on screen, not a turn later";
  EXPECT_EQ(fake(host).presented().pixel(20, 15), argb(10, 20, 30));
  // The paint that was due is not done twice.
  loop.runPending();
  EXPECT_EQ(host.repaints(), 1);

  // Ordered front again with nothing changed: nothing painted.
  host.window().orderOut();
  host.orderFront();
  EXPECT_EQ(host.repaints(), 1);
}

TEST_F(WindowHostTest, ManyChangesInOneTurnGiveOneRepaint) {
  base::Observed<ui::Color> color{ui::Color::black()};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
  testsupport::nextFrame(loop);
  host.window().orderFront();  // on the screen: a window out of sight waits to be seen
  for (int i = 1; i <= 10; ++i) color.set(ui::Color::rgb255(i, 0, 0));
  testsupport::nextFrame(loop);
  EXPECT_EQ(host.repaints(), 2);
  EXPECT_EQ(fake(host).presented().pixel(0, 0), argb(10, 0, 0));
  // Nothing changed: nothing painted.
  testsupport::nextFrame(loop);
  EXPECT_EQ(host.repaints(), 2);
}

// Browser events pouring in: a socket that is never empty posts a batch of
// changes each turn, each costing a millisecond. The window shows them as
// they come, once a frame: never a longer gap than a frame and a turn's
// budget, never many repaints in one frame; and the last change is shown
// once the flood ends.
TEST_F(WindowHostTest, AFloodOfChangesIsPaintedOnceAFrameWhileItLasts) {
  base::Observed<ui::Color> color{ui::Color::black()};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
  loop.runPending();
  host.window().orderFront();
  testing_support::TestPipe source;
  source.write("x");  // never read: ready on every turn
  int changes = 0;
  int posted = 0;
  bool flooding = true;
  base::Watch events = loop.watch(source.readEnd(), base::IO::read, [&](base::IO) {
    while (flooding && posted - changes < 400) {
      ++posted;
      loop.post([&] {
        ++changes;
        color.set(ui::Color::rgb255(changes % 256, 0, 1));
        loop.manualClock().advance(0.001);
      });
    }
  });

  std::vector<double> presented;
  int seen = fake(host).presentCount();
  while (loop.clock().monotonic() < 1.0) {
    loop.runPending();
    if (fake(host).presentCount() != seen) {
      seen = fake(host).presentCount();
      presented.push_back(loop.clock().monotonic());
    }
  }

  constexpr double frame = ui::Animator::kFrameInterval;
  ASSERT_GT(presented.size(), 10u);
  double longest = 0;
  for (std::size_t i = 1; i < presented.size(); ++i) longest = std::max(longest, presented[i] - presented[i - 1]);
  // A frame, plus at most two turns of the flood (see the loop's own tests).
  EXPECT_LE(longest, frame + 2 * (base::detail::LoopCore::postedTimePerTurn + 0.001) + 1e-9);
  EXPECT_LE(static_cast<double>(presented.size()), presented.back() / frame + 2);
  EXPECT_GT(changes, 500);

  flooding = false;
  while (changes < posted) loop.runPending();
  loop.advance(frame);
  EXPECT_EQ(fake(host).presented().pixel(0, 0), argb(changes % 256, 0, 1));
}

// Panels stacked over one another, hidden, faded out or headless while
// browser events pour in: one out of sight is neither rebuilt nor painted,
// however much changes; in sight again, it shows at once what changed
// meanwhile, built once, and goes on with every frame.
TEST_F(WindowHostTest, AWindowOutOfSightIsNeitherRebuiltNorPaintedUntilItComesIntoSight) {
  struct Case {
    const char* name;
    std::function<void(WindowHost&, FakeWindow&)> leave;
    std::function<void(WindowHost&, FakeWindow&)> back;
  };
  const Case cases[] = {
      {"covered by another window", [](WindowHost&, FakeWindow& w) { w.obscure(true); },
       [](WindowHost&, FakeWindow& w) { w.obscure(false); }},
      {"hidden", [](WindowHost&, FakeWindow& w) { w.orderOut(); }, [](WindowHost& h, FakeWindow&) { h.orderFront(); }},
      {"faded out, then faded in", [](WindowHost&, FakeWindow& w) { w.setAlpha(0); },
       [](WindowHost&, FakeWindow& w) { w.setAlpha(0.1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Observed<ui::Color> color{ui::Color::black()};
    WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
    host.orderFront();
    testsupport::nextFrame(loop);
    const std::uint64_t builds = host.host().builds();
    const int presents = fake(host).presentCount();

    c.leave(host, fake(host));
    EXPECT_FALSE(host.window().inSight());
    for (int i = 1; i <= 20; ++i) {
      color.set(ui::Color::rgb255(i, 0, 0));
      testsupport::nextFrame(loop);
    }
    EXPECT_EQ(host.host().builds(), builds);
    EXPECT_EQ(fake(host).presentCount(), presents);

    // In sight again: painted within the same turn, before the exposures
    // are put, from one build.
    c.back(host, fake(host));
    EXPECT_EQ(fake(host).presentCount(), presents + 1);
    EXPECT_EQ(fake(host).presented().pixel(0, 0), argb(20, 0, 0));
    EXPECT_EQ(host.host().builds(), builds + 1);
    testsupport::nextFrame(loop);
    EXPECT_EQ(host.host().builds(), builds + 1);
    color.set(ui::Color::rgb255(30, 0, 0));
    testsupport::nextFrame(loop);
    EXPECT_EQ(fake(host).presented().pixel(0, 0), argb(30, 0, 0));
  }
}

// A headless panel is transparent for good: after its first image it builds
// nothing, whatever changes.
TEST_F(WindowHostTest, AHeadlessPanelBuildsNothingOnAChange) {
  base::Observed<ui::Color> color{ui::Color::black()};
  SidebarPanel panel(context, Swatch{&color}, app::Headless::yes);
  panel.orderFront();
  testsupport::nextFrame(loop);
  const std::uint64_t builds = panel.host().host().builds();
  for (int i = 1; i <= 20; ++i) {
    color.set(ui::Color::rgb255(i, 0, 0));
    testsupport::nextFrame(loop);
  }
  EXPECT_EQ(panel.host().host().builds(), builds);
  // Asked for its tree (a click into it, say), it builds what it shows then.
  (void)panel.host().host().layout();
  EXPECT_EQ(panel.host().host().builds(), builds + 1);
}

// Covered mid-frame, then taken off the screen and shown again: shown, it
// paints, whatever it was last told.
TEST_F(WindowHostTest, AWindowCoveredThenHiddenPaintsWhenShownAgain) {
  base::Observed<ui::Color> color{ui::Color::black()};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
  host.orderFront();
  testsupport::nextFrame(loop);
  fake(host).obscure(true);
  color.set(ui::Color::rgb255(40, 0, 0));
  host.window().orderOut();
  host.orderFront();
  testsupport::nextFrame(loop);
  EXPECT_EQ(fake(host).presented().pixel(0, 0), argb(40, 0, 0));
}

// Two colours side by side, each from its own model field.
struct TwoSwatches {
  const base::Observed<ui::Color>* left;
  const base::Observed<ui::Color>* right;
  ui::View body(ui::Ctx&) const { return ui::HStack(0, {ui::View(left->get()), ui::View(right->get())}); }
};

TEST_F(WindowHostTest, OnlyWhatChangedIsPaintedAndPresentedAndANewSizeIsPresentedWhole) {
  base::Observed<ui::Color> left{ui::Color::rgb255(10, 0, 0)};
  base::Observed<ui::Color> right{ui::Color::rgb255(0, 0, 10)};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, TwoSwatches{&left, &right});
  testsupport::nextFrame(loop);
  host.window().orderFront();
  EXPECT_EQ(fake(host).lastDamage(), std::nullopt);  // the first image is whole

  right.set(ui::Color::rgb255(0, 0, 99));
  testsupport::nextFrame(loop);
  ASSERT_EQ(fake(host).presentCount(), 2);
  ASSERT_TRUE(fake(host).lastDamage());
  EXPECT_GE(fake(host).lastDamage()->minX(), 18);  // the right half and a pixel's margin
  EXPECT_EQ(fake(host).presented().pixel(5, 5), argb(10, 0, 0));
  EXPECT_EQ(fake(host).presented().pixel(35, 5), argb(0, 0, 99));

  // Nothing changed: nothing to present.
  host.repaint();
  EXPECT_EQ(fake(host).presentCount(), 2);

  host.setFrame(Rect(0, 0, 60, 30));
  testsupport::nextFrame(loop);
  EXPECT_EQ(fake(host).presentCount(), 3);
  EXPECT_EQ(fake(host).lastDamage(), std::nullopt);
  EXPECT_EQ(fake(host).presented().pixel(5, 5), argb(10, 0, 0));
  EXPECT_EQ(fake(host).presented().pixel(55, 5), argb(0, 0, 99));
}

TEST_F(WindowHostTest, ANewSizeIsLaidOutAndPaintedAtThatSize) {
  base::Observed<ui::Color> color{ui::Color::white()};
  WindowHost host(context, {.frame = Rect(0, 0, 40, 30)}, Swatch{&color});
  loop.runPending();
  host.setFrame(Rect(-20, 5000, 60, 80));  // kept as given, also off the screen
  loop.runPending();
  EXPECT_EQ(host.frame(), Rect(-20, 5000, 60, 80));
  EXPECT_EQ(host.repaints(), 2);
  EXPECT_EQ(fake(host).presented().width(), 60);
  EXPECT_EQ(fake(host).presented().pixel(59, 79), argb(255, 255, 255));
  EXPECT_EQ(host.host().size(), base::Size(60, 80));
}

TEST_F(WindowHostTest, ClosingAnnouncesTheWindowAndTakesItOffTheScreen) {
  base::Observed<ui::Color> color{ui::Color::white()};
  WindowHost host(context, {.frame = Rect(1, 2, 40, 30), .title = "Library"}, Swatch{&color});
  host.window().orderFront();
  std::vector<std::string> closing;
  auto subscription = context.windowWillClose.connect([&](const WindowHost& window) {
    closing.push_back(window.title() + (window.window().isVisible() ? " visible" : " gone"));
  });
  host.close();
  EXPECT_EQ(closing, std::vector<std::string>{"Library visible"});
  EXPECT_FALSE(host.window().isVisible());
}

class SidebarPanelTest : public WindowHostTest {
 protected:
  SidebarPanel panel{context, ui::View(ui::Color::white()), app::Headless::no};
  int undos = 0;
  int settings = 0;
  int minimizes = 0;

  void SetUp() override {
    panel.onUndo = [this] { ++undos; };
    panel.onSettings = [this] { ++settings; };
    panel.onMinimize = [this] { ++minimizes; };
    panel.orderFront();
  }
  void press(Key key, Modifiers modifiers) {
    system.send(panel.window(), KeyEvent{.kind = KeyEvent::Kind::down, .key = key, .modifiers = modifiers});
  }
};

TEST_F(SidebarPanelTest, UndoAndSettingsKeysReachTheirHooksAndOtherChordsDoNot) {
  const Modifiers ctrl = Modifiers::control(), super = Modifiers::super(), shift = Modifiers::shift(),
                  alt = Modifiers::alt();
  struct Case {
    Key key;
    Modifiers modifiers;
    int undos;
    int settings;
  };
  const Case cases[] = {
      {Key::z, ctrl, 1, 0},           // ⌘Z
      {Key::z, super, 1, 0},          // ⌃Z
      {Key::z, ctrl | shift, 0, 0},   // ⇧⌘Z is redo, not ours
      {Key::z, ctrl | alt, 0, 0},     // ⌥⌘Z
      {Key::z, Modifiers::none(), 0, 0},
      {Key::comma, ctrl, 0, 1},       // ⌘,
      {Key::comma, ctrl | shift, 0, 0},
      {Key::comma, super, 0, 0},
  };
  for (const Case& c : cases) {
    undos = settings = 0;
    press(c.key, c.modifiers);
    EXPECT_EQ(undos, c.undos) << platform::describe({c.key, c.modifiers});
    EXPECT_EQ(settings, c.settings) << platform::describe({c.key, c.modifiers});
  }
  // A released key does nothing.
  undos = 0;
  system.send(panel.window(), KeyEvent{.kind = KeyEvent::Kind::up, .key = Key::z, .modifiers = ctrl});
  EXPECT_EQ(undos, 0);
}

TEST_F(WindowHostTest, UndoKeysGoToATextFieldBeingEditedAndToTheSidebarOtherwise) {
  auto focused = std::make_shared<bool>(false);
  ui::View field = titleField(focused);
  SidebarPanel panel(context, ui::VStack(0, {field, ui::Spacer()}), app::Headless::no);
  int undos = 0;
  panel.onUndo = [&] { ++undos; };
  panel.orderFront();
  loop.runPending();
  auto press = [&](Key key, Modifiers modifiers) {
    system.send(panel.window(), KeyEvent{.kind = KeyEvent::Kind::down, .key = key, .modifiers = modifiers});
  };

  press(Key::z, Modifiers::control());
  EXPECT_EQ(undos, 1);
  // A click into the field gives it the keyboard.
  system.send(panel.window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::down,
                                                     .location = {20, 8}, .button = platform::MouseButton::left});
  system.send(panel.window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::up,
                                                     .location = {20, 8}, .button = platform::MouseButton::left});
  ASSERT_TRUE(*focused);
  ASSERT_TRUE(panel.host().editingText());
  press(Key::z, Modifiers::control());
  press(Key::z, Modifiers::super());
  EXPECT_EQ(undos, 1);
}

TEST_F(WindowHostTest, AFieldFocusedByTheViewsGivesTheWindowTheKeyboardOnce) {
  auto focused = std::make_shared<bool>(false);
  ui::View field = titleField(focused);
  base::Observed<bool> editing{false};
  struct Editor {
    ui::View field;
    const base::Observed<bool>* editing;
    std::shared_ptr<bool> focused;
    ui::View body(ui::Ctx&) const {
      // As a rename field does: it asks for the focus itself once shown.
      if (editing->get()) *focused = true;
      return ui::VStack(0, {field, ui::Spacer()});
    }
  };
  SidebarPanel panel(context, Editor{field, &editing, focused}, app::Headless::no);
  panel.orderFront();
  testsupport::nextFrame(loop);
  ASSERT_FALSE(panel.isKey());

  editing.set(true);  // say, "New Folder" chosen in a popup of the panel
  testsupport::nextFrame(loop);
  ASSERT_TRUE(panel.host().editingText());
  EXPECT_TRUE(panel.isKey()) << "the keys typed next go to the field";

  // The user clicks into the browser: the panel does not take the keyboard
  // back while the same field stays focused.
  system.setFrontApplication(platform::Application{.pid = 99, .identity = "com.google.Chrome"});
  ASSERT_FALSE(panel.isKey());
  editing.set(false);
  editing.set(true);
  testsupport::nextFrame(loop);
  EXPECT_FALSE(panel.isKey());
}

TEST_F(SidebarPanelTest, KeysWithoutHooksAreTakenQuietly) {
  panel.onUndo = nullptr;
  panel.onSettings = nullptr;
  press(Key::z, Modifiers::control());
  press(Key::comma, Modifiers::control());
  EXPECT_EQ(undos + settings, 0);
}

TEST_F(SidebarPanelTest, AFirstClickIntoAPanelThatIsNotKeyMakesItKey) {
  ASSERT_FALSE(panel.isKey());
  system.send(panel.window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::down,
                                                     .location = {10, 10},
                                                     .button = platform::MouseButton::left});
  EXPECT_TRUE(panel.isKey());
}

TEST_F(SidebarPanelTest, MinimisingRunsTheHookAndLeavesThePanelOnScreen) {
  system.requestMinimize(panel.window());
  EXPECT_EQ(minimizes, 1);
  EXPECT_TRUE(panel.isVisible());
  // The minimise command, ⌘M; with other modifiers it is not ours.
  press(Key::m, Modifiers::control());
  EXPECT_EQ(minimizes, 2);
  press(Key::m, Modifiers::control() | Modifiers::shift());
  press(Key::m, Modifiers::super());
  EXPECT_EQ(minimizes, 2);
  EXPECT_TRUE(panel.isVisible());
  panel.onMinimize = nullptr;
  press(Key::m, Modifiers::control());  // taken quietly
}

TEST_F(WindowHostTest, ANewPanelIsNotShownAndAHeadlessOneIsInvisibleAndClickThrough) {
  SidebarPanel visible(context, ui::View(ui::Color::white()), app::Headless::no);
  EXPECT_FALSE(visible.isVisible());
  EXPECT_EQ(visible.frame(), Rect(0, 0, 257, 949));
  EXPECT_EQ(visible.window().alpha(), 1.0);
  EXPECT_EQ(visible.window().clickThrough(), platform::ClickThrough::no);

  SidebarPanel headless(context, ui::View(ui::Color::white()), app::Headless::yes);
  EXPECT_EQ(headless.window().alpha(), 0.0);
  EXPECT_EQ(headless.window().clickThrough(), platform::ClickThrough::yes);
}

// A column filled top to bottom with the current Space's background colours.
struct GradientColumn {
  const sidebar::SidebarState* state = nullptr;
  ui::View body(ui::Ctx&) const {
    const app::Theme theme = app::Theme::of(state->space());
    return ui::View(ui::LinearGradient::evenly({theme.top, theme.bottom})).frame(ui::Frame{.width = sidebar::SidebarWindows::sidebarWidth});
  }
};

TEST_F(WindowHostTest, TheSidebarColumnIsDrawnInTheSpacesBackgroundColours) {
  auto state = sidebar::SidebarState::empty();
  SidebarPanel panel(context, GradientColumn{state.get()}, app::Headless::no);
  panel.setFrame(Rect(0, 0, 257, 875));
  panel.orderFront();
  testsupport::nextFrame(loop);
  const auto& pixels = system.window(panel.window().id())->presented();
  EXPECT_EQ(pixels.pixel(128, 0), argb(237, 237, 252));
  EXPECT_EQ(pixels.pixel(0, 874), argb(246, 241, 249));

  // A coloured Space repaints in its own colours.
  state->data().editLayout([](sidebar::ArcLayout& layout) { layout.spaces[0].color = sidebar::RGB{0, 0, 0}; });
  testsupport::nextFrame(loop);
  EXPECT_EQ(system.window(panel.window().id())->presented().pixel(128, 0), argb(99, 100, 115));
}

// --- Input, popups and drags ---------------------------------------------------------

using platform::PointerEvent;

struct Log {
  std::vector<std::string> lines;
  std::function<void()> note(std::string line) {
    return [this, line] { lines.push_back(line); };
  }
};

// The frame of the first node that shows `text`, in its window's coordinates.
std::optional<Rect> frameOfText(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return node.frame();
  for (const auto& child : node.children()) {
    if (auto found = frameOfText(*child, text)) return found;
  }
  return std::nullopt;
}

class WindowInputTest : public WindowHostTest {
 protected:
  void click(WindowHost& host, base::Point at, platform::MouseButton button = platform::MouseButton::left) {
    system.send(host.window(), PointerEvent{.kind = PointerEvent::Kind::move, .location = at});
    system.send(host.window(), PointerEvent{.kind = PointerEvent::Kind::down, .location = at, .button = button,
                                            .buttons = platform::MouseButtons::of(button)});
    system.send(host.window(), PointerEvent{.kind = PointerEvent::Kind::up, .location = at, .button = button});
  }
  void move(WindowHost& host, base::Point at, bool held = false) {
    system.send(host.window(), PointerEvent{.kind = PointerEvent::Kind::move, .location = at,
                                            .buttons = held ? platform::MouseButtons::of(platform::MouseButton::left)
                                                            : platform::MouseButtons{}});
  }
  // The pointer comes to `at`, presses and moves 20 points right with the
  // button held: far enough to start a drag.
  void startDrag(WindowHost& host, base::Point at) {
    move(host, at);
    system.send(host.window(), PointerEvent{.kind = PointerEvent::Kind::down, .location = at,
                                            .button = platform::MouseButton::left,
                                            .buttons = platform::MouseButtons::of(platform::MouseButton::left)});
    move(host, {at.x + 20, at.y}, true);
  }
  Rect frameOf(WindowHost& host, std::string_view text) {
    auto frame = frameOfText(host.host().layout(), text);
    EXPECT_TRUE(frame) << text;
    return frame.value_or(Rect{});
  }
  // A row named "Row" whose context menu offers these commands; choosing one
  // notes its title in lower case.
  ui::View rowWithMenu(std::vector<std::string> commands);

  Log log;
};

ui::View tappable(const std::string& name, Log& log) {
  return ui::Text(name)
      .frame({.maxWidth = ui::infinity, .minHeight = 40})
      .contentShape(ui::Shape::rectangle())
      .onTap(log.note("tap " + name));
}

ui::View WindowInputTest::rowWithMenu(std::vector<std::string> commands) {
  return tappable("Row", log).contextMenu([this, commands = std::move(commands)] {
    ui::Menu menu;
    for (const std::string& title : commands) {
      std::string note = title;
      for (char& c : note) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      menu.items.push_back(ui::MenuItem::command(title, log.note(note)));
    }
    return menu;
  });
}

TEST_F(WindowInputTest, APressReachesTheViewUnderThePointerAndHoverWorksWithoutKeyFocus) {
  ui::View root = ui::VStack(0, {tappable("A", log), tappable("B", log).onHover([this](bool on) {
                                   log.lines.push_back(on ? "hover B" : "leave B");
                                 }),
                                 ui::Spacer()});
  WindowHost host(context, {.frame = Rect(0, 0, 200, 200)}, root);
  host.window().orderFront();
  loop.runPending();
  ASSERT_FALSE(host.window().isKey());

  move(host, frameOf(host, "B").center());
  move(host, frameOf(host, "A").center());
  click(host, frameOf(host, "B").center());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"hover B", "leave B", "hover B", "tap B"}));
}

TEST_F(WindowInputTest, AContextMenuOpensInAPopupWindowBelowTheClickAndClosesWhenAnItemIsChosen) {
  ui::View root = ui::VStack(0, {rowWithMenu({"Copy", "Paste"}),
                                 ui::Spacer()});
  WindowHost host(context, {.frame = Rect(100, 500, 257, 300)}, root);
  host.window().orderFront();
  loop.runPending();

  click(host, {50, 20}, platform::MouseButton::right);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost& menu = *host.popupWindows()[0];
  EXPECT_EQ(menu.window().kind(), platform::WindowKind::popup);
  EXPECT_TRUE(menu.window().isVisible());
  // Hanging from the click: its top left corner at the pointer.
  EXPECT_EQ(menu.frame().minX(), 150);
  EXPECT_EQ(menu.frame().maxY(), 780);
  EXPECT_EQ(menu.frame().size, menu.host().idealSize());
  EXPECT_TRUE(log.lines.empty());

  loop.runPending();
  click(menu, frameOf(menu, "Paste").center());
  EXPECT_EQ(log.lines, std::vector<std::string>{"paste"});
  EXPECT_TRUE(host.popupWindows().empty());
  loop.runPending();
}

// However a menu or an alert opened, while it is open its keys come to it
// (the window system gives them to the popup that holds the keyboard):
// Escape closes it though another program's window has the focus.
TEST_F(WindowInputTest, AMenuAndAnAlertHoldTheKeyboardWhileOpenATooltipDoesNot) {
  WindowHost host(context, {.frame = Rect(100, 500, 257, 300)}, ui::VStack(0, {rowWithMenu({"Copy"}), ui::Spacer()}));
  host.window().orderFront();
  loop.runPending();
  ASSERT_FALSE(host.window().isKey()) << "the keyboard is elsewhere";
  const KeyEvent escape{.key = Key::escape};

  click(host, {50, 20}, platform::MouseButton::right);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost& menu = *host.popupWindows()[0];
  EXPECT_EQ(system.keyboardTaker(), menu.window().id());
  loop.runPending();
  system.send(menu.window(), escape);
  EXPECT_TRUE(host.popupWindows().empty()) << "Escape closed the menu";
  EXPECT_EQ(system.keyboardTaker(), std::nullopt) << "and gave the keyboard back";
  loop.runPending();

  host.host().present(ui::Alert{.title = "Delete?", .buttons = {ui::AlertButton::destructive("Delete", log.note("delete"))}}.withCancel());
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost& alert = *host.popupWindows()[0];
  EXPECT_EQ(system.keyboardTaker(), alert.window().id());
  loop.runPending();
  system.send(alert.window(), escape);
  loop.runPending();
  EXPECT_TRUE(host.popupWindows().empty()) << "Escape cancelled the alert";
  EXPECT_EQ(system.keyboardTaker(), std::nullopt);
  EXPECT_TRUE(log.lines.empty());

  host.host().presenter().showTooltip("Close Tab", Rect(10, 20, 40, 30));
  ASSERT_EQ(host.popupWindows().size(), 1u);
  EXPECT_EQ(system.keyboardTaker(), std::nullopt) << "a tooltip leaves the keyboard alone";
  host.host().presenter().hideTooltip();
  loop.runPending();
}

TEST_F(WindowInputTest, ATooltipShowsInAPopupWindowBelowItsViewUntilItIsHidden) {
  WindowHost host(context, {.frame = Rect(100, 500, 257, 300)}, tappable("Row", log));
  host.window().orderFront();
  loop.runPending();

  // What the views' hover asks for once its delay has passed.
  host.host().presenter().showTooltip("Close Tab", Rect(10, 20, 40, 30));
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost& tip = *host.popupWindows()[0];
  EXPECT_TRUE(tip.window().isVisible());
  EXPECT_EQ(tip.frame().minX(), 110);
  EXPECT_EQ(tip.frame().maxY(), 750);  // its top at the view's bottom edge
  loop.runPending();
  EXPECT_EQ(tip.repaints(), 1);

  host.host().presenter().hideTooltip();
  EXPECT_TRUE(host.popupWindows().empty());
  loop.runPending();
}

TEST_F(WindowInputTest, ATooltipOpensOnlyOnceThePointerHasRestedForItsDelay) {
  ui::View root = ui::VStack(0, {tappable("Row", log).help("Close Tab"), tappable("Plain", log), ui::Spacer()});
  WindowHost host(context, {.frame = Rect(100, 500, 257, 300)}, root);
  host.window().orderFront();
  loop.runPending();

  move(host, frameOf(host, "Row").center());
  loop.advance(ui::Interaction::kTooltipDelay - 0.1);
  EXPECT_TRUE(host.popupWindows().empty());
  loop.advance(0.2);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost& tip = *host.popupWindows()[0];
  EXPECT_EQ(tip.window().kind(), platform::WindowKind::popup);
  EXPECT_TRUE(tip.window().isVisible());
  loop.runPending();
  EXPECT_EQ(tip.repaints(), 1);

  // Leaving the view takes it away; a view without help text shows none.
  move(host, frameOf(host, "Plain").center());
  EXPECT_TRUE(host.popupWindows().empty());
  loop.advance(ui::Interaction::kTooltipDelay * 2);
  EXPECT_TRUE(host.popupWindows().empty());
}

// A button with a popover that offers one choice.
struct PopoverButton {
  base::Observed<bool>* open;
  Log* log;
  ui::View body(ui::Ctx&) const {
    base::Observed<bool>* shown = open;
    Log* notes = log;
    ui::View choices = ui::VStack(0, {ui::Button("New Space", [shown, notes] {
                                        notes->lines.push_back("new space");
                                        shown->set(false);
                                      }).frame({.width = 180, .height = 30})});
    return ui::VStack(0, {ui::Text("New")
                              .frame({.maxWidth = ui::infinity, .minHeight = 40})
                              .contentShape(ui::Shape::rectangle())
                              .onTap([shown] { shown->set(true); })
                              .popover(shown->get(), [shown] { shown->set(false); }, choices),
                          ui::Spacer()});
  }
};

TEST_F(WindowInputTest, APopoverOpensInAPopupWindowAndClosesFromItsContentOrAPressElsewhere) {
  base::Observed<bool> open{false};
  WindowHost host(context, {.frame = Rect(0, 500, 257, 300)}, PopoverButton{&open, &log});
  WindowHost other(context, {.frame = Rect(600, 500, 200, 200)}, tappable("Other", log));
  host.window().orderFront();
  other.window().orderFront();
  testsupport::nextFrame(loop);

  click(host, frameOf(host, "New").center());
  testsupport::nextFrame(loop);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost* popover = host.popupWindows()[0];
  EXPECT_EQ(popover->window().kind(), platform::WindowKind::popup);
  EXPECT_TRUE(popover->window().isVisible());
  // Hanging below its view.
  EXPECT_LE(popover->frame().maxY(), host.toScreen(frameOf(host, "New")).minY() + 1);
  testsupport::nextFrame(loop);

  // A choice inside it works and closes it.
  click(*popover, frameOf(*popover, "New Space").center());
  testsupport::nextFrame(loop);
  EXPECT_EQ(log.lines, std::vector<std::string>{"new space"});
  EXPECT_TRUE(host.popupWindows().empty());

  // A press in another of our windows dismisses it, and the view hears so.
  click(host, frameOf(host, "New").center());
  testsupport::nextFrame(loop);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  click(other, frameOf(other, "Other").center());
  testsupport::nextFrame(loop);
  EXPECT_FALSE(open.get());
  EXPECT_TRUE(host.popupWindows().empty());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"new space", "tap Other"}));
}

TEST_F(WindowInputTest, APopupThatWouldLeaveTheScreenIsKeptOnIt) {
  // A window at the bottom right of the 1440 x 900 screen: the menu opens
  // above and left of where it would hang.
  ui::View root = ui::VStack(0, {ui::Spacer(), rowWithMenu({"Copy"})});
  WindowHost host(context, {.frame = Rect(1340, 0, 100, 100)}, root);
  host.window().orderFront();
  loop.runPending();
  click(host, {90, 90}, platform::MouseButton::right);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  EXPECT_TRUE(Rect(0, 0, 1440, 875).contains(host.popupWindows()[0]->frame())) << host.popupWindows()[0]->frame();
}

TEST_F(WindowInputTest, APopupWiderThanTheScreenIsNarrowedToItAndPopupsKeepToWhatTheyPaint) {
  // A title of 300 characters at 6.5 points each: far wider than the
  // 1440-point screen.
  const std::string title(300, 'x');
  ui::View root = ui::VStack(0, {rowWithMenu({title, "Copy"}), ui::Spacer()});
  WindowHost host(context, {.frame = Rect(100, 500, 257, 300)}, root);
  host.window().orderFront();
  loop.runPending();
  click(host, frameOf(host, "Row").center(), platform::MouseButton::right);
  loop.runPending();
  ASSERT_EQ(host.popupWindows().size(), 1u);
  WindowHost& menu = *host.popupWindows()[0];
  EXPECT_EQ(menu.frame().width(), 1440);
  EXPECT_GE(menu.frame().minX(), 0);
  // Laid out inside the narrowed window: the long title gives up its middle.
  EXPECT_LE(frameOf(menu, title).maxX(), 1440);
  EXPECT_EQ(fake(menu).shape(), platform::Shape::painted);
}

TEST_F(WindowInputTest, APressInAnotherOfOurWindowsClosesTheMenu) {
  ui::View root = ui::VStack(0, {rowWithMenu({"Copy"}),
                                 ui::Spacer()});
  WindowHost host(context, {.frame = Rect(0, 500, 257, 300)}, root);
  WindowHost other(context, {.frame = Rect(600, 500, 200, 200)}, tappable("Other", log));
  host.window().orderFront();
  other.window().orderFront();
  loop.runPending();

  click(host, {50, 20}, platform::MouseButton::right);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  click(other, frameOf(other, "Other").center());
  EXPECT_TRUE(host.popupWindows().empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{"tap Other"});
}

// Where the keyboard goes when the window that opened a menu stops being
// key, and whether the menu stays open for it.
TEST_F(WindowInputTest, AMenuStaysWhenItsWindowLosesTheKeyboardToTheMenuOrToThePointerOverIt) {
  enum class Goes { toTheMenu, toAnotherOfOurWindows, toAnotherProgram };
  struct Case {
    const char* name;
    Goes goes;
    bool pointerOverMenu;
    bool stays;
  };
  const Case cases[] = {
      {"to the menu itself", Goes::toTheMenu, false, true},
      {"to no window of ours, the pointer over the menu", Goes::toAnotherProgram, true, true},
      {"to no window of ours, the pointer elsewhere", Goes::toAnotherProgram, false, false},
      {"to another of our windows, the pointer over the menu", Goes::toAnotherOfOurWindows, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    system.setFrontApplication(platform::Application{system.ourPid(), "quorvel"});
    ui::View root = ui::VStack(0, {rowWithMenu({"Copy"}),
                                   ui::Spacer()});
    WindowHost host(context, {.frame = Rect(0, 500, 257, 300)}, root);
    WindowHost other(context, {.frame = Rect(600, 500, 200, 200)}, tappable("Other", log));
    host.window().orderFront();
    other.window().orderFront();
    host.window().makeKey();
    loop.runPending();
    click(host, {50, 20}, platform::MouseButton::right);
    ASSERT_EQ(host.popupWindows().size(), 1u);
    WindowHost& menu = *host.popupWindows()[0];
    loop.runPending();
    system.setPointer(c.pointerOverMenu ? menu.frame().center() : base::Point{700, 100});

    switch (c.goes) {
      case Goes::toTheMenu: menu.window().makeKey(); break;
      case Goes::toAnotherOfOurWindows: other.window().makeKey(); break;
      case Goes::toAnotherProgram: system.setFrontApplication(platform::Application{4711, "browser"}); break;
    }
    ASSERT_FALSE(host.window().isKey());
    EXPECT_EQ(host.popupWindows().size(), c.stays ? 1u : 0u);
    if (c.stays) {
      click(menu, frameOf(menu, "Copy").center());
      EXPECT_EQ(log.lines, std::vector<std::string>{"copy"}) << "the item still works";
    }
    loop.runPending();
  }
}

// With the keyboard following the pointer, keys typed over an open menu
// reach the menu's own window: they work the menu as the opener's keys do.
TEST_F(WindowInputTest, KeysThatLandOnAMenusWindowWorkTheMenu) {
  ui::View root = ui::VStack(0, {rowWithMenu({"Copy", "Paste"}),
                                 ui::Spacer()});
  WindowHost host(context, {.frame = Rect(0, 500, 257, 300)}, root);
  host.window().orderFront();
  loop.runPending();
  auto press = [&](WindowHost& where, base::Key key) {
    system.send(where.window(), platform::KeyEvent{.kind = platform::KeyEvent::Kind::down, .key = key});
    system.send(where.window(), platform::KeyEvent{.kind = platform::KeyEvent::Kind::up, .key = key});
    loop.runPending();
  };

  click(host, {50, 20}, platform::MouseButton::right);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  press(*host.popupWindows()[0], base::Key::down);
  press(*host.popupWindows()[0], base::Key::down);
  press(*host.popupWindows()[0], base::Key::returnKey);
  EXPECT_EQ(log.lines, std::vector<std::string>{"paste"});
  EXPECT_TRUE(host.popupWindows().empty());

  click(host, {50, 20}, platform::MouseButton::right);
  ASSERT_EQ(host.popupWindows().size(), 1u);
  press(*host.popupWindows()[0], base::Key::escape);
  EXPECT_TRUE(host.popupWindows().empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{"paste"});
}

TEST_F(WindowInputTest, ADragIsCarriedFromOneWindowToAnotherWithItsPreviewUnderThePointer) {
  ui::DropDelegate drop;
  drop.perform = [this](const ui::DropInfo& info) {
    log.lines.push_back("drop " + info.text());
    return true;
  };
  ui::View source = ui::VStack(0, {tappable("tab", log).onDrag([] { return std::string("TAB-ID"); }), ui::Spacer()});
  ui::View target = ui::VStack(0, {tappable("slot", log).onDrop(drop), ui::Spacer()});
  WindowHost sidebar(context, {.frame = Rect(0, 700, 257, 200)}, source);
  WindowHost library(context, {.frame = Rect(300, 700, 200, 200)}, target);
  sidebar.window().orderFront();
  library.window().orderFront();
  loop.runPending();

  base::Point start = frameOf(sidebar, "tab").center();
  startDrag(sidebar, start);
  ASSERT_NE(sidebar.dragPreview(), nullptr);
  // Over the other window's row, in the sidebar's own coordinates.
  base::Point over = library.toScreen(frameOf(library, "slot").center());
  base::Point inSidebar = sidebar.fromScreen(over);
  move(sidebar, inSidebar, true);
  EXPECT_TRUE(sidebar.dragPreview()->window().isVisible());
  EXPECT_TRUE(sidebar.dragPreview()->frame().contains(over));
  // Its transparent margins never show as a band over what lies beneath.
  EXPECT_EQ(fake(*sidebar.dragPreview()).shape(), platform::Shape::painted);
  system.send(sidebar.window(), PointerEvent{.kind = PointerEvent::Kind::up, .location = inSidebar,
                                             .button = platform::MouseButton::left});
  EXPECT_EQ(log.lines, std::vector<std::string>{"drop TAB-ID"});
  EXPECT_EQ(sidebar.dragPreview(), nullptr);
  EXPECT_TRUE(system.outwardDrags().empty());  // plain text is never offered to other programs
}

}  // namespace

namespace {

TEST(DragPreviewFrame, StandsUnderThePointerUnlessItWouldHideTheTargetThatAsksToStayInSight) {
  // Screen coordinates, y up; the preview is 241 x 40, grabbed 100 in and
  // 20 down, with the pointer at (120, 30).
  const base::Point pointer{120, 30};
  const base::Point grab{100, 20};
  const base::Size size{241, 40};
  const Rect underPointer{20, 10, 241, 40};
  struct Case {
    std::optional<Rect> keepClear;
    Rect expected;
    const char* what;
  } cases[] = {
      {std::nullopt, underPointer, "no target: held where it was grabbed"},
      {Rect{400, 10, 34, 34}, underPointer, "a target it does not cover stays as it is"},
      {Rect{103, 0, 34, 34}, Rect{20, 34 + app::WindowHost::previewClearance, 241, 40},
       "a strip item under the pointer: the preview stands just above it"},
      {Rect{0, 0, 257, 60}, Rect{20, 60 + app::WindowHost::previewClearance, 241, 40},
       "a taller target: above its top edge"},
  };
  for (const Case& c : cases) {
    const Rect frame = WindowHost::previewFrame(pointer, grab, size, c.keepClear);
    EXPECT_EQ(frame, c.expected) << c.what;
    if (c.keepClear) {
      EXPECT_FALSE(frame.intersects(*c.keepClear)) << c.what;
    }
  }
}

}  // namespace

TEST_F(WindowInputTest, ARowDraggedOntoASpacesStripItemLeavesThatItemInSight) {
  std::vector<sidebar::Space> spaces;
  for (int i = 0; i < 3; ++i) {
    sidebar::Space space = viewsupport::space("S" + std::to_string(i), "Space " + std::to_string(i));
    space.icon = "star";
    space.today = {sidebar::Node{"t" + std::to_string(i), sidebar::Node::Kind::tab, "Tab", "https://example.org/", {}}};
    spaces.push_back(std::move(space));
  }
  std::unique_ptr<sidebar::SidebarState> state = viewsupport::stateWith(std::move(spaces));
  std::optional<int> confirmDelete;
  std::optional<int> pickIcon;
  const app::SpaceStrip strip{state.get(), app::Theme::light(),
                              {[&] { return confirmDelete; }, [&](std::optional<int> v) { confirmDelete = v; }},
                              {[&] { return pickIcon; }, [&](std::optional<int> v) { pickIcon = v; }}};
  // A sidebar's shape: a row at the top, the strip at the bottom.
  ui::View root = ui::VStack(0, {viewsupport::draggableRow(state.get(), "t0", ui::Color::gray(0.5)), ui::Spacer(),
                                 ui::View(strip)});
  WindowHost sidebar(context, {.frame = Rect(0, 100, 257, 400)}, root);
  sidebar.window().orderFront();
  testsupport::nextFrame(loop);

  const base::Point start = sidebar.host().layout().frameOfId("t0")->center();
  startDrag(sidebar, start);
  ASSERT_NE(sidebar.dragPreview(), nullptr);
  const Rect previewSize = sidebar.dragPreview()->frame();
  EXPECT_NEAR(previewSize.width(), 257, 0.5) << "the row's whole width: wider than the strip";

  // Over each Space's item in turn: the item stays in sight.
  for (const char* id : {"S1", "S2", "S0"}) {
    const std::optional<Rect> item = sidebar.host().layout().frameOfId(id);
    ASSERT_TRUE(item) << id;
    move(sidebar, item->center(), true);
    const Rect onScreen = sidebar.toScreen(*item);
    EXPECT_TRUE(sidebar.dragPreview()->window().isVisible()) << id;
    EXPECT_FALSE(sidebar.dragPreview()->frame().intersects(onScreen))
        << id << ": preview " << sidebar.dragPreview()->frame() << " over item " << onScreen;
  }
  // Back over the list, it is held under the pointer again.
  const base::Point middle{start.x + 20, 200};
  move(sidebar, middle, true);
  EXPECT_TRUE(sidebar.dragPreview()->frame().contains(sidebar.toScreen(middle)));

  // Dropped on an item, the row goes to that Space.
  const Rect item = *sidebar.host().layout().frameOfId("S2");
  move(sidebar, item.center(), true);
  system.send(sidebar.window(), PointerEvent{.kind = PointerEvent::Kind::up, .location = item.center(),
                                             .button = platform::MouseButton::left});
  EXPECT_EQ(state->layout().spaces[2].today.front().id, "t0");
  EXPECT_EQ(sidebar.dragPreview(), nullptr);
}
