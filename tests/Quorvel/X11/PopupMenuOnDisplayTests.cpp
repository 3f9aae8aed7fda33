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
  // Shows a window of the kind under test with one row whose context menu
  // offers "Copy" and "Paste", and makes it key as a click into it would.
  void show() {
    ui::View row = ui::Text("Row")
                       .frame({.maxWidth = ui::infinity, .minHeight = 40})
                       .contentShape(ui::Shape::rectangle())
                       .contextMenu([this] {
                         return ui::Menu{{ui::MenuItem::command("Copy", [this] { chosen.push_back("copy"); }),
                                          ui::MenuItem::command("Paste", [this] { chosen.push_back("paste"); })}};
                       });
    window = std::make_unique<app::WindowHost>(
        context,
        platform::WindowOptions{.kind = GetParam(), .frame = {100, 400, 257, 240}, .borderless = platform::Borderless::yes},
        ui::VStack(0, {row, ui::Spacer()}));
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

  // Opens the row's menu with a right click and waits until it is painted;
  // null when it did not open or closed again.
  app::WindowHost* openMenu() {
    moveTo(centreOf(*window, "Row"));
    pointer({"click", "3"});
    EXPECT_TRUE(driver.waitUntil([&] {
      return window->popupWindows().size() == 1 && window->popupWindows()[0]->window().isVisible() &&
             window->popupWindows()[0]->repaints() > 0;
    })) << "the menu opened";
    driver.settle();
    return menuOpen() ? window->popupWindows()[0] : nullptr;
  }

  bool menuOpen() { return !window->popupWindows().empty(); }

  X11Driver driver;
  platform::x11::X11WindowSystem& system = driver.x11();
  ui::FixedTextEngine text;
  app::WindowContext context{system, driver.loop(), text};
  std::unique_ptr<app::WindowHost> window;
  std::vector<std::string> chosen;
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

INSTANTIATE_TEST_SUITE_P(Windows, PopupMenuOnDisplayTest, ::testing::Values(WindowKind::panel),
                         [](const ::testing::TestParamInfo<WindowKind>& info) {
                           return std::string(info.param == WindowKind::panel ? "Panel" : "ManagedWindow");
                         });

}  // namespace
