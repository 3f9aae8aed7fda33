// A context menu of one of our windows on a real display (the Xvfb and
// openbox of scripts/with-x11), picked with the real pointer: xdotool moves
// and clicks through XTEST, as a person would. The window is a WindowHost on
// our X11WindowSystem, an undecorated panel; the driver's second connection plays another
// program. What the in-memory tests cannot show is shown here: the keyboard
// focus the server moves about while the pointer goes from the window into
// its menu (and, with the focus at PointerRoot, follows the pointer) does
// not take the menu away before its item is clicked, and a click in another
// program still does. Every wait polls both connections, bounded by the
// driver's watchdog.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/Xlib.hpp"
#include "Platform/X11/X11Driver.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Menu.hpp"
#include "UI/Views.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

// The frame of the first node that shows `text`, in its window's coordinates.
std::optional<base::Rect> frameOfText(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return node.frame();
  for (const auto& child : node.children()) {
    if (auto found = frameOfText(*child, text)) return found;
  }
  return std::nullopt;
}

using platform::WindowId;
using platform::WindowKind;
using platform::x11::testing::X11Driver;

class PopupMenuOnDisplayTest : public ::testing::TestWithParam<WindowKind> {
 protected:
  // Shows a window of the kind under test with a toolbar button that has a
  // tooltip and one row whose context menu offers "Copy" and "Paste", and
  // makes it key as a click into it would. `at` is its frame on the screen.
  void show(base::Rect at = {100, 400, 257, 240}) {
    ui::View tool = ui::Text("Tool")
                        .frame({.width = 60, .height = 28})
                        .contentShape(ui::Shape::rectangle())
                        .help("Does the tool's work")
                        .onTap([this] { ++taps; });
    ui::View row = ui::Text("Row")
                       .frame({.maxWidth = ui::infinity, .minHeight = 40})
                       .contentShape(ui::Shape::rectangle())
                       .contextMenu([this] {
                         return ui::Menu{{ui::MenuItem::command("Copy", [this] { chosen.push_back("copy"); }),
                                          ui::MenuItem::command("Paste", [this] { chosen.push_back("paste"); })}};
                       });
    window = std::make_unique<app::WindowHost>(
        context,
        platform::WindowOptions{.kind = GetParam(), .frame = at, .borderless = platform::Borderless::yes},
        ui::VStack(0, {tool, row, ui::Spacer()}));
    window->window().orderFront();
    ASSERT_TRUE(driver.waitUntil([&] { return window->window().isVisible() && window->repaints() > 0; }));
    window->window().makeKey();
    // A managed window is key for good once the window manager has made it
    // the active window: before that, its focus handling may move the keyboard again.
    ASSERT_TRUE(driver.waitUntil([&] {
      return window->window().isKey() &&
             (GetParam() == WindowKind::panel || system.frontApplication() == platform::Application{system.ourPid(), std::string(platform::identity::quorvel)});
    })) << "the window took the keyboard";
    driver.settle();
  }

  // A point of the model's screen (y up) as root window coordinates (y down).
  std::pair<int, int> root(base::Point screen) {
    base::Point p = platform::flipped(screen, system.desktopFrame().height());
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  std::pair<int, int> centreOf(app::WindowHost& host, const std::string& text) {
    const std::optional<base::Rect> frame = frameOfText(host.host().layout(), text);
    EXPECT_TRUE(frame) << text;
    return root(host.toScreen(frame.value_or(base::Rect{}).center()));
  }

  void pointer(const std::vector<std::string>& arguments) {
    driver.xdotool(arguments);
    driver.settle();
  }
  void moveTo(std::pair<int, int> at) { pointer({"mousemove", std::to_string(at.first), std::to_string(at.second)}); }

  // Whether the server has the pointer over the window (or over the window
  // manager's frame around it), so that a click there reaches it: a right
  // click that reached the desktop instead would open the window manager's
  // own menu, which holds the pointer until it closes.
  bool pointerOver(const app::WindowHost& host) {
    Display* d = system.connection().display();
    const ::Window xid = host.window().id();
    ::Window rootReturn = 0, child = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
    if (XQueryTree(d, xid, &rootReturn, &parent, &children, &count) && children) XFree(children);
    return child != 0 && (child == xid || child == parent);
  }

  // Opens the row's menu with a right click and waits until it is painted;
  // null when it did not open or closed again.
  app::WindowHost* openMenu() {
    moveTo(centreOf(*window, "Row"));
    EXPECT_TRUE(driver.waitUntil([&] { return pointerOver(*window); })) << "the pointer is over the window";
    pointer({"click", "3"});
    EXPECT_TRUE(driver.waitUntil([&] {
      return window->popupWindows().size() == 1 && window->popupWindows()[0]->window().isVisible() &&
             window->popupWindows()[0]->repaints() > 0;
    })) << "the menu opened";
    driver.settle();
    return menuOpen() ? window->popupWindows()[0] : nullptr;
  }

  bool menuOpen() { return !window->popupWindows().empty(); }

  // Closes the window, and waits until the window manager has let it go:
  // until then it may still hand the keyboard on from it to a window of its
  // choice, or stack it, under the next window shown.
  void closeWindow() {
    if (!window) return;
    const WindowId id = window->window().id();
    window.reset();
    driver.settle();
    EXPECT_TRUE(driver.waitUntil([&] { return !driver.listedByWindowManager(id); })) << "the window manager let go";
  }
  void TearDown() override { closeWindow(); }

  X11Driver driver;
  platform::x11::X11WindowSystem& system = driver.x11();
  ui::FixedTextEngine text;
  app::WindowContext context{system, driver.loop(), text};
  actionsupport::RecordingController controller{context};
  std::unique_ptr<app::WindowHost> window;
  std::vector<std::string> chosen;
  int taps = 0;
};

TEST_P(PopupMenuOnDisplayTest, AnItemIsPickedWithThePointerMovedIntoTheMenu) {
  show();
  app::WindowHost* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // In steps, as a hand moves: out of the row, over "Copy", on to "Paste".
  const auto copy = centreOf(*menu, "Copy");
  const auto paste = centreOf(*menu, "Paste");
  moveTo(copy);
  ASSERT_TRUE(menuOpen()) << "the menu stays while the pointer is over it";
  moveTo(paste);
  ASSERT_TRUE(menuOpen());
  pointer({"click", "1"});
  ASSERT_TRUE(driver.waitUntil([&] { return !chosen.empty(); })) << "the item's action ran";
  EXPECT_EQ(chosen, std::vector<std::string>{"paste"});
  EXPECT_TRUE(driver.waitUntil([&] { return !menuOpen(); })) << "choosing closes the menu";
  EXPECT_TRUE(window->window().isKey()) << "the window kept the keyboard: its menu never took it";
}

TEST_P(PopupMenuOnDisplayTest, TheMenuStaysWhenTheKeyboardGoesBackToThePointerOverIt) {
  show();
  app::WindowHost* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const auto paste = centreOf(*menu, "Paste");
  moveTo(centreOf(*menu, "Copy"));
  ASSERT_TRUE(menuOpen());
  // What a window that had the keyboard and went away leaves behind: the
  // keyboard follows the pointer, here over the menu.
  Display* d = system.connection().display();
  XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
  driver.settle();
  ASSERT_TRUE(menuOpen()) << "no window of ours holds the keyboard, but the pointer is over the menu";
  moveTo(paste);
  pointer({"click", "1"});
  ASSERT_TRUE(driver.waitUntil([&] { return !chosen.empty(); })) << "the item's action ran";
  EXPECT_EQ(chosen, std::vector<std::string>{"paste"});
}

TEST_P(PopupMenuOnDisplayTest, AClickInAnotherProgramsWindowClosesTheMenu) {
  show();
  const WindowId other = driver.addForeignWindow({700, 300, 300, 300}, 4800, "other", "Other");
  driver.settle();
  window->window().makeKey();
  ASSERT_TRUE(driver.waitUntil([&] { return window->window().isKey(); }));
  app::WindowHost* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  moveTo(centreOf(*menu, "Copy"));
  ASSERT_TRUE(menuOpen());
  moveTo(root({850, 450}));
  pointer({"click", "1"});
  ASSERT_TRUE(driver.waitUntil([&] { return driver.pressesReceived(other) == 1; }));
  EXPECT_TRUE(driver.waitUntil([&] { return !menuOpen(); })) << "the click elsewhere dismissed the menu";
  EXPECT_TRUE(chosen.empty());
}

// Where the keyboard follows the pointer, the server hands the keys typed
// while the pointer rests over an open menu to the menu's own window. (Here
// openbox takes the keyboard back the moment it reverts to the pointer, so
// the keys are sent to the menu's window as the server would send them.)
TEST_P(PopupMenuOnDisplayTest, KeysThatLandOnTheMenusWindowWorkTheMenu) {
  show();
  app::WindowHost* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const std::string menuWindow = std::to_string(menu->window().id());
  moveTo(centreOf(*menu, "Copy"));
  ASSERT_TRUE(menuOpen());
  // Over "Copy" already; one step down is "Paste".
  pointer({"key", "--window", menuWindow, "Down"});
  pointer({"key", "--window", menuWindow, "Return"});
  ASSERT_TRUE(driver.waitUntil([&] { return !chosen.empty(); })) << "Return chose the lit item";
  EXPECT_EQ(chosen, std::vector<std::string>{"paste"});
  EXPECT_TRUE(driver.waitUntil([&] { return !menuOpen(); }));

  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const std::string again = std::to_string(menu->window().id());
  moveTo(centreOf(*menu, "Copy"));
  ASSERT_TRUE(menuOpen());
  pointer({"key", "--window", again, "Escape"});
  EXPECT_TRUE(driver.waitUntil([&] { return !menuOpen(); })) << "Escape closed the menu";
  EXPECT_EQ(chosen, std::vector<std::string>{"paste"});
  EXPECT_TRUE(window->window().isKey()) << "the window that opened the menu kept the keyboard";
}

// A menu opened with the pointer while another program's window has the
// keyboard takes the keys while it is open (as menus on this desktop grab
// the keyboard): Escape, pressed as a person would (XTEST, to whatever
// holds the keyboard), closes it, and the keyboard is where it was after.
TEST_P(PopupMenuOnDisplayTest, EscapeClosesAMenuOpenedWithThePointerWhileAnotherProgramHasTheKeyboard) {
  show();
  const WindowId other = driver.addForeignWindow({700, 300, 300, 300}, 4800, "other", "Other");
  driver.settle();
  Display* d = system.connection().display();
  XSetInputFocus(d, static_cast<::Window>(other), RevertToPointerRoot, CurrentTime);
  driver.settle();
  ASSERT_TRUE(driver.waitUntil([&] { return !window->window().isKey(); })) << "the other program has the keyboard";

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    app::WindowHost* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    pointer({"key", "Escape"});
    EXPECT_TRUE(driver.waitUntil([&] { return !menuOpen(); })) << "Escape closed the menu";
    EXPECT_TRUE(chosen.empty());
    if (GetParam() == WindowKind::panel) {
      // A click into a panel leaves the keyboard where it is.
      ::Window focus = 0;
      int revert = 0;
      XGetInputFocus(d, &focus, &revert);
      EXPECT_EQ(focus, static_cast<::Window>(other)) << "the keyboard went back to the other program";
    }
  }
}

// A button's tooltip comes after the pointer rested on it; the click that
// follows must reach the button wherever the tooltip stands, also when it
// had to be moved over the pointer to stay on the screen (a window at the
// bottom of the screen) and when it appears while the click is on its way.
TEST_P(PopupMenuOnDisplayTest, AClickAfterTheTooltipCameReachesTheButton) {
  for (const base::Rect at : {base::Rect{100, 400, 257, 240}, base::Rect{100, 0, 257, 240}}) {
    show(at);
    taps = 0;
    const auto tool = centreOf(*window, "Tool");
    for (int round = 1; round <= 3; ++round) {
      moveTo(centreOf(*window, "Row"));  // off the button, so that its tooltip may come again
      moveTo(tool);
      driver.loop().advance(1.5);  // the pointer rested: the tooltip comes
      ASSERT_TRUE(driver.waitUntil([&] {
        return window->popupWindows().size() == 1 && window->popupWindows()[0]->window().isVisible() &&
               window->popupWindows()[0]->repaints() > 0;
      })) << "the tooltip showed, window at " << at.y() << ", round " << round << ", popups "
           << window->popupWindows().size() << ", key " << window->window().isKey();
      driver.settle();
      pointer({"click", "1"});
      ASSERT_TRUE(driver.waitUntil([&] { return taps == round; })) << "click " << round << ", window at " << at.y();
    }
    closeWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PopupMenuOnDisplayTest, ::testing::Values(WindowKind::panel, WindowKind::window),
                         [](const ::testing::TestParamInfo<WindowKind>& info) {
                           return std::string(info.param == WindowKind::panel ? "Panel" : "ManagedWindow");
                         });

}  // namespace
