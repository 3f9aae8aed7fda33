// The X11 window system under Xvfb and openbox (scripts/with-x11 starts a
// fresh pair for every test). Every wait is bounded by the driver's watchdog.

#include "Platform/X11/X11WindowSystem.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Base/LoopCore.hpp"
#include "Base/Spawn.hpp"

#include "Platform/X11/X11Clients.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Driver.hpp"
#include "Platform/X11/Xlib.hpp"

namespace platform::x11::testing {
namespace {

class X11WindowSystemTest : public ::testing::Test {
 protected:
  X11Driver driver;
  X11WindowSystem& system = driver.x11();
};

// The server's own stacking of a few windows, front first, read anew at
// every question.
class ServerStacking {
 public:
  ServerStacking(X11Driver& driver, std::vector<WindowId> ids) : driver_(driver), ids_(std::move(ids)) {}

  // Whether `upper` stands right above `lower`, nothing between them.
  bool rightAbove(WindowId upper, WindowId lower) {
    read();
    auto u = std::ranges::find(stacking_, upper);
    return u != stacking_.end() && std::next(u) != stacking_.end() && *std::next(u) == lower;
  }
  // Whether `front` stands in front of `back`.
  bool before(WindowId front, WindowId back) {
    read();
    return std::ranges::find(stacking_, front) < std::ranges::find(stacking_, back);
  }

 private:
  void read() { stacking_ = driver_.serverStacking(ids_); }

  X11Driver& driver_;
  std::vector<WindowId> ids_;
  std::vector<WindowId> stacking_;
};

// --- The behaviour both window systems share ---

TEST_F(X11WindowSystemTest, APanelIsKeptDirectlyAboveAnotherClientsWindow) {
  contract::panelKeptDirectlyAboveAnotherClientsWindow(driver);
}
TEST_F(X11WindowSystemTest, OrderingAboveAnUnknownWindowFails) { contract::orderingAboveAnUnknownWindowFails(driver); }
TEST_F(X11WindowSystemTest, OrderingAnOrdinaryWindowAboveAnotherFails) {
  contract::orderingAnOrdinaryWindowAboveAnotherFails(driver);
}
TEST_F(X11WindowSystemTest, TheWindowListNamesAnotherClientsWindow) {
  contract::windowListNamesAnotherClientsWindow(driver);
}
TEST_F(X11WindowSystemTest, AHotKeyRunsWhenPressedAndStopsWhenReleased) {
  contract::hotKeyRunsWhenPressedAndStopsWhenReleased(driver);
}
TEST_F(X11WindowSystemTest, AHotKeyHeldByAnotherClientIsReportedAsAFailure) {
  contract::hotKeyHeldByAnotherClientIsReportedAsAFailure(driver);
}
TEST_F(X11WindowSystemTest, AHotKeyRegisteredTwiceIsReportedAsAFailure) {
  contract::hotKeyRegisteredTwiceIsReportedAsAFailure(driver);
}
TEST_F(X11WindowSystemTest, ClipboardTextIsReadBackByUsAndByAnotherClient) {
  contract::clipboardTextIsReadBackByUsAndByAnotherClient(driver);
}

// --- X11 only ---

TEST_F(X11WindowSystemTest, AHotKeyFiresWithCapsLockOn) {
  int presses = 0;
  auto registration = system.registerHotKey({Key::s, Modifiers::control() | Modifiers::alt()}, [&] { ++presses; });
  ASSERT_TRUE(registration.ok()) << registration.message();
  driver.xdotool({"key", "Caps_Lock"});
  driver.pressKey({Key::s, Modifiers::control() | Modifiers::alt()});
  driver.xdotool({"key", "Caps_Lock"});
  EXPECT_TRUE(driver.waitUntil([&] { return presses == 1; }));
}

TEST_F(X11WindowSystemTest, APanelStandsRightAboveThePagesFrameInTheServersOwnStacking) {
  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4111, "page", "Page");
  WindowId cover = driver.addForeignWindow({500, 250, 600, 400}, 4112, "cover", "Cover");
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {139, 200, 257, 400}});
  panel->orderFront();
  driver.settle();
  // Read by the other client, frames and all: nothing may stand between the
  // panel and the page's frame.
  ServerStacking stacking(driver, {panel->id(), page, cover});

  ASSERT_TRUE(system.orderAbove(*panel, page).ok());
  EXPECT_TRUE(driver.waitUntil(
      [&] { return stacking.rightAbove(panel->id(), page) && stacking.before(cover, panel->id()); }))
      << "the cover stays in front of both";
  EXPECT_FALSE(driver.listedByWindowManager(panel->id())) << "the server stacks the panel, not the window manager";

  driver.raiseForeignWindow(page);
  EXPECT_TRUE(
      driver.waitUntil([&] { return stacking.rightAbove(panel->id(), page) && stacking.before(page, cover); }))
      << "the panel follows its page to the front";
}

TEST_F(X11WindowSystemTest, AWindowPlacedInsideItsDecorationFillsThePageAreaWithItsWholeFrame) {
  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4111, "page", "Page");
  auto entryOf = [&](WindowId id) {
    for (const WindowInfo& info : system.windowList()) {
      if (info.id == id) return info;
    }
    return WindowInfo{};
  };
  // openbox decorates it: a title bar above, borders around.
  ASSERT_TRUE(driver.waitUntil([&] { return !entryOf(page).decoration.isZero(); }));
  const FrameExtents decoration = entryOf(page).decoration;
  EXPECT_GT(decoration.top, decoration.bottom) << "the title bar is at the top";

  // The page area in model coordinates (y up): the window goes inside the
  // decoration, so that the frame, title bar included, takes the area.
  const base::Rect area{300, 100, 700, 500};
  const base::Rect inside{area.x() + decoration.left, area.y() + decoration.bottom,
                          area.width() - decoration.left - decoration.right,
                          area.height() - decoration.top - decoration.bottom};
  driver.moveForeignWindow(page, inside);
  EXPECT_TRUE(driver.waitUntil([&] { return entryOf(page).frame == area; }))
      << "the frame stands at " << entryOf(page).frame.x() << "," << entryOf(page).frame.y() << " "
      << entryOf(page).frame.width() << "x" << entryOf(page).frame.height();
}

TEST_F(X11WindowSystemTest, TheDecorationOfAWindowNotYetShownIsKnownBeforehandAndIsTheOneItGets) {
  // Known before any other client's window exists: a first placement can
  // already leave room for the title bar.
  ASSERT_TRUE(driver.waitUntil([&] { return !system.expectedDecoration().isZero(); }));
  const FrameExtents expected = system.expectedDecoration();
  EXPECT_GT(expected.top, 0);

  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4111, "page", "Page");
  FrameExtents got;
  EXPECT_TRUE(driver.waitUntil([&] {
    for (const WindowInfo& info : system.windowList()) {
      if (info.id == page) got = info.decoration;
    }
    return !got.isZero();
  }));
  EXPECT_EQ(got, expected) << "top " << got.top << " expected " << expected.top;
}

TEST_F(X11WindowSystemTest, AnotherClientsWindowRaisedOverAPanelIsAnnouncedAndThePanelGoesAboveIt) {
  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4111, "page", "Page");
  WindowId cover = driver.addForeignWindow({420, 220, 500, 300}, 4111, "page", "Page");
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {139, 200, 257, 400}});
  panel->orderFront();
  driver.settle();
  ASSERT_TRUE(system.orderAbove(*panel, page).ok());
  int notices = 0;
  auto counted = system.othersRestacked.connect([&] { ++notices; });

  ServerStacking stacking(driver, {panel->id(), page, cover});
  driver.raiseForeignWindow(cover);
  ASSERT_TRUE(driver.waitUntil([&] { return notices > 0 && stacking.before(cover, panel->id()); }))
      << "notices " << notices;

  // What the controller does on the notice: the panel goes above the window
  // now in front, as the server's own stacking shows.
  ASSERT_TRUE(system.orderAbove(*panel, cover).ok());
  EXPECT_TRUE(driver.waitUntil([&] { return stacking.rightAbove(panel->id(), cover); }));
}

TEST_F(X11WindowSystemTest, AClickOnAPanelCoveredInPartBringsItToTheFrontAndItStaysThere) {
  WindowId page = driver.addForeignWindow({400, 200, 600, 400}, 4111, "page", "Page");
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {139, 200, 257, 400}});
  panel->orderFront();
  driver.settle();
  ASSERT_TRUE(system.orderAbove(*panel, page).ok());
  // Another window moved over the panel's right part and raised.
  WindowId cover = driver.addForeignWindow({300, 250, 600, 300}, 4112, "cover", "Cover");
  driver.raiseForeignWindow(cover);
  ServerStacking stacking(driver, {panel->id(), page, cover});
  ASSERT_TRUE(driver.waitUntil([&] { return stacking.before(cover, panel->id()); }));

  int presses = 0;
  auto counted = panel->input.connect([&](const InputEvent& event) {
    const auto* pointer = std::get_if<PointerEvent>(&event);
    if (pointer && pointer->kind == PointerEvent::Kind::down) ++presses;
  });
  // The panel's left part, still in sight: root x 200, model y 600 (root 480).
  driver.xdotool({"mousemove", "200", "480", "click", "1"});
  EXPECT_TRUE(driver.waitUntil([&] { return presses > 0 && stacking.before(panel->id(), cover); }));
  // Later changes of the stacking do not pull it back under.
  driver.raiseForeignWindow(page);
  EXPECT_TRUE(driver.waitUntil([&] { return stacking.before(page, cover); }));
  driver.settle();
  EXPECT_TRUE(stacking.before(panel->id(), page));
}

TEST_F(X11WindowSystemTest, APresentedPanelShowsItsPixelsWhereItsModelFrameSays) {
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {100, 80, 60, 40}});
  panel->surface().fill(0xffcc2211);
  panel->orderFront();
  panel->present();
  driver.settle();
  // Model y 80..120 is root rows (1080 - 120) .. (1080 - 80).
  double rootHeight = system.desktopFrame().height();
  int top = static_cast<int>(rootHeight) - 120;
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rootPixel(130, top + 20) == 0xcc2211; }));
  EXPECT_NE(driver.rootPixel(130, top - 2), 0xcc2211u);
  EXPECT_EQ(panel->frame(), (base::Rect{100, 80, 60, 40}));
}

TEST_F(X11WindowSystemTest, TwoMonitorsAreReadWithTheirFrames) {
  int changes = 0;
  auto s = system.screensChanged.connect([&] { ++changes; });
  driver.xdotool({"sleep", "0"});  // xdotool is there; xrandr comes with it from setup
  auto run = [&](std::vector<std::string> argv) {
    auto pid = base::spawn(argv);
    ASSERT_TRUE(pid.ok()) << pid.message();
    ASSERT_EQ(base::waitExit(pid.value()).valueOr(-1), 0);
  };
  run({"xrandr", "--setmonitor", "left", "960/254x1080/286+0+0", "screen"});
  run({"xrandr", "--setmonitor", "right", "960/254x1080/286+960+0", "none"});
  ASSERT_TRUE(driver.waitUntil([&] { return system.screens().size() == 2; }));
  auto screens = system.screens();
  EXPECT_EQ(screens[0].frame, (base::Rect{0, 0, 960, 1080}));
  EXPECT_EQ(screens[1].frame, (base::Rect{960, 0, 960, 1080}));
  EXPECT_EQ(screens[1].visibleFrame, screens[1].frame);
  EXPECT_GE(changes, 1);
}

TEST_F(X11WindowSystemTest, ADocksStrutShrinksTheVisibleFrame) {
  int changes = 0;
  auto s = system.screensChanged.connect([&] { ++changes; });
  ASSERT_EQ(system.screens().size(), 1u);
  EXPECT_EQ(system.screens()[0].visibleFrame, system.screens()[0].frame);
  // A 40-pixel bar along the bottom edge, across the whole width.
  driver.addDock({0, 0, 1920, 40}, {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919});
  ASSERT_TRUE(driver.waitUntil([&] { return system.screens()[0].visibleFrame != system.screens()[0].frame; }));
  EXPECT_EQ(system.screens()[0].visibleFrame, (base::Rect{0, 40, 1920, 1040}));
  EXPECT_GE(changes, 1);
}

TEST_F(X11WindowSystemTest, AFixedSizeWindowAsksTheWindowManagerForThatSizeOnlyAndFollowsOurResize) {
  auto hinted = [&](Window& window) {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(system.connection().display(), window.id(), &hints, &supplied);
    return hints;
  };
  auto fixed = system.createWindow(
      {.kind = WindowKind::window, .frame = {100, 100, 684, 560}, .resizable = Resizable::no});
  auto plain = system.createWindow({.kind = WindowKind::window, .frame = {100, 100, 684, 560}});
  XSizeHints hints = hinted(*fixed);
  ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(std::tuple(hints.min_width, hints.min_height, hints.max_width, hints.max_height),
            std::tuple(684, 560, 684, 560));
  EXPECT_FALSE(hinted(*plain).flags & (PMinSize | PMaxSize));

  fixed->setFrame({100, 100, 700, 500});
  hints = hinted(*fixed);
  EXPECT_EQ(std::tuple(hints.min_width, hints.min_height, hints.max_width, hints.max_height),
            std::tuple(700, 500, 700, 500));
  // The window manager lets the new size through.
  fixed->orderFront();
  EXPECT_TRUE(driver.waitUntil([&] {
    XWindowAttributes attributes{};
    XGetWindowAttributes(system.connection().display(), fixed->id(), &attributes);
    return attributes.width == 700 && attributes.height == 500;
  }));
}

TEST_F(X11WindowSystemTest, AClickThroughPanelLetsAClickReachTheWindowBelow) {
  WindowId below = driver.addForeignWindow({200, 200, 400, 300}, 4300, "below", "Below");
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {250, 250, 200, 150},
                                    .clickThrough = ClickThrough::yes});
  int ours = 0;
  auto s = panel->input.connect([&](const InputEvent& e) {
    if (auto* p = std::get_if<PointerEvent>(&e); p && p->kind == PointerEvent::Kind::down) ++ours;
  });
  panel->orderFront();
  driver.settle();
  // Model (350, 325) is root (350, 1080 - 325).
  int y = static_cast<int>(system.desktopFrame().height()) - 325;
  driver.xdotool({"mousemove", "350", std::to_string(y), "click", "1"});
  EXPECT_TRUE(driver.waitUntil([&] { return driver.pressesReceived(below) == 1; }));
  EXPECT_EQ(ours, 0);

  panel->setClickThrough(ClickThrough::no);
  driver.settle();
  driver.xdotool({"click", "1"});
  EXPECT_TRUE(driver.waitUntil([&] { return ours == 1; }));
  EXPECT_EQ(driver.pressesReceived(below), 1);
}

TEST_F(X11WindowSystemTest, AClickArrivesInTheWindowsOwnCoordinatesAndMakesItKey) {
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {100, 100, 257, 400}});
  std::vector<PointerEvent> presses;
  auto s = panel->input.connect([&](const InputEvent& e) {
    if (auto* p = std::get_if<PointerEvent>(&e); p && p->kind != PointerEvent::Kind::move) presses.push_back(*p);
  });
  panel->orderFront();
  driver.settle();
  int rootHeight = static_cast<int>(system.desktopFrame().height());
  // 10 points in from the left, 30 down from the top of the panel.
  driver.xdotool({"mousemove", "110", std::to_string(rootHeight - 500 + 30), "click", "1"});
  ASSERT_TRUE(driver.waitUntil([&] {
    return std::ranges::any_of(presses, [](const auto& p) { return p.kind == PointerEvent::Kind::up; });
  }));
  auto down = std::ranges::find_if(presses, [](const auto& p) { return p.kind == PointerEvent::Kind::down; });
  ASSERT_NE(down, presses.end());
  EXPECT_EQ(down->location, (base::Point{10, 30}));
  EXPECT_EQ(down->screenLocation, (base::Point{110, 470}));
  EXPECT_EQ(down->button, MouseButton::left);
  EXPECT_TRUE(driver.waitUntil([&] { return panel->isKey(); }));
  EXPECT_EQ(system.pointerLocation(), (base::Point{110, 470}));
}

TEST_F(X11WindowSystemTest, HorizontalWheelButtonsArriveAsScrollEvents) {
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {100, 100, 257, 400}});
  std::vector<ScrollEvent> scrolls;
  auto s = panel->input.connect([&](const InputEvent& e) {
    if (auto* scroll = std::get_if<ScrollEvent>(&e)) scrolls.push_back(*scroll);
  });
  panel->orderFront();
  driver.settle();
  int rootHeight = static_cast<int>(system.desktopFrame().height());
  driver.xdotool({"mousemove", "200", std::to_string(rootHeight - 300), "click", "6", "click", "7", "click", "4"});
  ASSERT_TRUE(driver.waitUntil([&] { return scrolls.size() == 3; }));
  EXPECT_EQ(scrolls[0].dx, 1);
  EXPECT_EQ(scrolls[1].dx, -1);
  EXPECT_EQ(scrolls[2].dy, 1);
  EXPECT_FALSE(scrolls[0].precise);
  EXPECT_EQ(scrolls[0].phase, ScrollEvent::Phase::none);
  EXPECT_EQ(scrolls[0].location, (base::Point{100, 200}));
}

TEST_F(X11WindowSystemTest, TypingIntoAKeyPanelArrivesAsKeyEvents) {
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {100, 100, 257, 400}});
  std::vector<KeyEvent> keys;
  auto s = panel->input.connect([&](const InputEvent& e) {
    // Shift and Control go down too (as keys without a name); the named ones count.
    if (auto* key = std::get_if<KeyEvent>(&e); key && key->kind == KeyEvent::Kind::down && key->key != Key::unknown) {
      keys.push_back(*key);
    }
  });
  panel->orderFront();
  panel->makeKey();
  ASSERT_TRUE(driver.waitUntil([&] { return panel->isKey(); }));
  driver.xdotool({"key", "A", "Return", "ctrl+z"});
  ASSERT_TRUE(driver.waitUntil([&] { return keys.size() == 3; }));
  EXPECT_EQ(keys[0].key, Key::a);
  EXPECT_EQ(keys[0].text, "A");
  EXPECT_EQ(keys[1].key, Key::returnKey);
  EXPECT_EQ(keys[1].text, "");
  EXPECT_EQ(keys[2].key, Key::z);
  EXPECT_EQ(keys[2].modifiers, Modifiers::control());
}

TEST_F(X11WindowSystemTest, TheFrontApplicationFollowsTheActiveWindow) {
  // What the application was told at each notice. Each step waits for its
  // notice before the next activation: two quick ones may rightly make one.
  std::vector<std::optional<Application>> noticed;
  auto s = system.frontApplicationChanged.connect([&] { noticed.push_back(system.frontApplication()); });
  std::vector<std::optional<WindowId>> active;
  auto a = system.activeWindowChanged.connect([&] { active.push_back(system.activeWindow()); });
  auto lastNoticed = [&](const Application& application) {
    return driver.waitUntil([&] { return !noticed.empty() && noticed.back() == application; });
  };
  WindowId first = driver.addForeignWindow({100, 100, 300, 300}, 5101, "google-chrome", "Google-chrome");
  WindowId second = driver.addForeignWindow({500, 100, 300, 300}, 5102, "xterm", "XTerm");
  Application chrome{5101, "com.google.Chrome"};
  Application xterm{5102, "XTerm"};
  // The window manager gives a new window the focus; let that settle first.
  ASSERT_TRUE(lastNoticed(xterm));
  driver.raiseForeignWindow(first);
  ASSERT_TRUE(lastNoticed(chrome));
  EXPECT_EQ(system.frontApplication(), chrome);
  // The active window itself is told too, as it changes.
  ASSERT_FALSE(active.empty());
  EXPECT_EQ(active.back(), first);
  EXPECT_EQ(system.activeWindow(), first);
  driver.raiseForeignWindow(second);
  EXPECT_TRUE(lastNoticed(xterm));
  EXPECT_TRUE(driver.waitUntil([&] { return !active.empty() && active.back() == second; }));
}

TEST_F(X11WindowSystemTest, TheDesktopShownAndEachWindowsDesktopAreKnown) {
  ASSERT_TRUE(driver.waitUntil([&] { return system.currentDesktop().has_value(); }));
  WindowId page = driver.addForeignWindow({100, 100, 300, 300}, 5101, "chromium", "Chromium");
  auto desktopOf = [&](WindowId id) -> std::optional<long> {
    for (const WindowInfo& info : system.windowList()) {
      if (info.id == id) return info.desktop;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(driver.waitUntil([&] { return desktopOf(page) == system.currentDesktop(); }));
  const long first = *system.currentDesktop();
  int told = 0;
  auto s = system.desktopChanged.connect([&] { ++told; });
  driver.xdotool({"set_desktop", std::to_string(first + 1)});
  ASSERT_TRUE(driver.waitUntil([&] { return system.currentDesktop() == first + 1; }));
  EXPECT_EQ(told, 1);
  // The window stays on its own desktop.
  EXPECT_EQ(desktopOf(page), first);
  driver.xdotool({"set_desktop", std::to_string(first)});
  EXPECT_TRUE(driver.waitUntil([&] { return system.currentDesktop() == first; }));
}

TEST_F(X11WindowSystemTest, TheWindowManagersCloseAndMinimiseArriveAsRequestsAndTheWindowStays) {
  auto window = system.createWindow({.kind = WindowKind::window, .frame = {300, 300, 400, 300}, .title = "Library"});
  int closes = 0;
  int minimises = 0;
  auto c = window->closeRequested.connect([&] { ++closes; });
  auto m = window->minimizeRequested.connect([&] { ++minimises; });
  window->orderFront();
  ASSERT_TRUE(driver.waitUntil([&] { return driver.managed(window->id()); }));

  driver.askToClose(window->id());
  ASSERT_TRUE(driver.waitUntil([&] { return closes == 1; }));
  EXPECT_TRUE(driver.managed(window->id())) << "closing is the application's decision";

  // openbox iconifies the window; it is shown again and the application asked.
  driver.askToMinimise(window->id());
  ASSERT_TRUE(driver.waitUntil([&] { return minimises > 0; }));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.managed(window->id()); }));
  driver.settle();
  EXPECT_EQ(minimises, 1) << "one request for one iconification";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(closes, 1);
}

TEST_F(X11WindowSystemTest, AHiddenPanelIsListedOffScreenAndShowsAgainWhenOrderedFront) {
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {0, 0, 257, 300}});
  auto entry = [&] {
    for (const auto& info : system.windowList()) {
      if (info.id == panel->id()) return std::optional<WindowInfo>(info);
    }
    return std::optional<WindowInfo>();
  };
  ASSERT_TRUE(entry());
  EXPECT_FALSE(entry()->onScreen);
  EXPECT_TRUE(entry()->ours);
  EXPECT_EQ(entry()->pid, system.ourPid());
  panel->orderFront();
  EXPECT_TRUE(entry()->onScreen);
  panel->orderOut();
  EXPECT_FALSE(entry()->onScreen);
}

// The window list is kept from the server's events: after each change made
// by another client or the window manager it comes to read as the server
// itself says (each client read afresh, in the order of the root's
// children), and reading it, the front application or the active window
// sends the server nothing at all.
TEST_F(X11WindowSystemTest, TheKeptWindowListFollowsEveryChangeAndAsksTheServerNothing) {
  Connection& connection = system.connection();
  Display* d = connection.display();
  auto panel = system.createWindow({.kind = WindowKind::panel, .frame = {139, 200, 257, 400}});
  panel->orderFront();
  std::vector<WindowId> made;
  auto fresh = [&] {
    std::vector<WindowInfo> list;
    for (WindowId id : driver.serverStacking(made)) {
      if (id != 0) list.push_back(clientInfo(connection, id, system.desktopFrame().height()));
    }
    return list;
  };
  auto kept = [&] {
    std::vector<WindowInfo> list = system.windowList();
    std::erase_if(list, [&](const WindowInfo& info) { return std::ranges::find(made, info.id) == made.end(); });
    return list;
  };
  auto describe = [](const std::vector<WindowInfo>& list) {
    std::string text;
    for (const WindowInfo& info : list) {
      text += std::to_string(info.id) + " " + info.application + " " + std::to_string(info.frame.x()) + "," +
              std::to_string(info.frame.y()) + " " + std::to_string(info.frame.width()) + "x" +
              std::to_string(info.frame.height()) + (info.onScreen ? " on" : " off") + "\n";
    }
    return text;
  };

  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"two windows mapped", [&] {
         made.push_back(driver.addForeignWindow({400, 200, 600, 400}, 4111, "chromium", "Chromium"));
         made.push_back(driver.addForeignWindow({420, 220, 500, 300}, 4222, "xterm", "XTerm"));
       }},
      {"the one behind raised", [&] { driver.raiseForeignWindow(made[0]); }},
      {"a window moved and resized", [&] { driver.moveForeignWindow(made[1], {600, 100, 300, 250}); }},
      {"a window minimised", [&] { driver.askToMinimise(made[0]); }},
      {"a third mapped on top", [&] {
         made.push_back(driver.addForeignWindow({100, 500, 200, 200}, 4333, "google-chrome", "Google-chrome"));
       }},
      {"a window destroyed", [&] {
         driver.destroyForeignWindow(made[1]);
         made.erase(made.begin() + 1);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    std::vector<WindowInfo> expected;
    EXPECT_TRUE(driver.waitUntil([&] {
      expected = fresh();
      return expected.size() == made.size() && kept() == expected;
    })) << "kept:\n" << describe(kept()) << "server:\n" << describe(expected);
  }
  // Our panel stands in the kept order too, where the server has it.
  driver.settle();
  auto ids = [](const std::vector<WindowInfo>& list) {
    std::vector<WindowId> order;
    for (const WindowInfo& info : list) order.push_back(info.id);
    return order;
  };
  std::vector<WindowId> all = made;
  all.push_back(panel->id());
  std::vector<WindowId> order = ids(system.windowList());
  std::erase_if(order, [&](WindowId id) { return std::ranges::find(all, id) == all.end(); });
  std::vector<WindowId> server = driver.serverStacking(all);
  std::erase(server, WindowId{0});
  EXPECT_EQ(order, server);

  const unsigned long before = NextRequest(d);
  (void)system.windowList();
  (void)system.frontApplication();
  (void)system.activeWindow();
  EXPECT_EQ(NextRequest(d), before) << "a request was sent";
}

// Another client's event that reaches us while we wait for a reply is read
// into Xlib's queue with the reply, so the descriptor no longer shows it: it
// is still delivered by the loop alone, without another event arriving.
TEST_F(X11WindowSystemTest, AnEventReadWhileWaitingForAReplyIsDeliveredByTheLoop) {
  auto window = system.createWindow({.kind = WindowKind::window, .frame = {300, 300, 400, 300}, .title = "Library"});
  int closes = 0;
  auto c = window->closeRequested.connect([&] { ++closes; });
  window->orderFront();
  ASSERT_TRUE(driver.waitUntil([&] { return driver.managed(window->id()); }));
  driver.settle();

  // The other client's message is at the server, ahead of our next reply.
  const Atoms& atoms = system.connection().atoms();
  driver.sendClientMessage(window->id(), "WM_PROTOCOLS", 32,
                           {static_cast<long>(atoms.WM_DELETE_WINDOW), static_cast<long>(CurrentTime)});
  system.pointerLocation();  // waits for a reply, queueing the message
  for (int turn = 0; turn < 100 && closes == 0; ++turn) driver.loop().runPending();
  EXPECT_EQ(closes, 1);
}

// The same under a flood of posted tasks that never runs dry (a browser's
// events): the queued message comes within a turn or two, not after the flood.
TEST_F(X11WindowSystemTest, AnEventReadWhileWaitingForAReplyIsDeliveredWhilePostedTasksPourIn) {
  auto window = system.createWindow({.kind = WindowKind::window, .frame = {300, 300, 400, 300}, .title = "Library"});
  int closes = 0;
  auto c = window->closeRequested.connect([&] { ++closes; });
  window->orderFront();
  ASSERT_TRUE(driver.waitUntil([&] { return driver.managed(window->id()); }));
  driver.settle();

  base::ManualRunLoop& loop = driver.loop();
  loop.runPending();  // nothing of ours waits in the loop ahead of the flood
  // Each task posts the next while the test runs; the tasks left behind do nothing.
  auto flooding = std::make_shared<bool>(true);
  int floodRan = 0;
  std::function<void()> flood = [&loop, &floodRan, &flood, weak = std::weak_ptr<bool>(flooding)] {
    if (!weak.lock()) return;
    ++floodRan;
    loop.post(flood);
  };
  const int perTurn = static_cast<int>(base::detail::LoopCore::postedPerTurn);
  for (int i = 0; i < 4 * perTurn; ++i) loop.post(flood);

  const Atoms& atoms = system.connection().atoms();
  driver.sendClientMessage(window->id(), "WM_PROTOCOLS", 32,
                           {static_cast<long>(atoms.WM_DELETE_WINDOW), static_cast<long>(CurrentTime)});
  system.pointerLocation();  // waits for a reply, queueing the message
  ASSERT_GT(XQLength(system.connection().display()), 0);
  int turns = 0;
  for (; turns < 100 && closes == 0; ++turns) loop.runPending();
  EXPECT_EQ(closes, 1);
  EXPECT_LE(turns, 2);
  EXPECT_GT(floodRan, 0) << "the flood went on meanwhile";
  flooding.reset();
}

}  // namespace
}  // namespace platform::x11::testing
