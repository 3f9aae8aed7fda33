// A recent file's card dragged out of the sidebar into another program, on a
// real display (the Xvfb and openbox of scripts/with-x11), with the real
// pointer: xdotool presses, moves and releases through XTEST. The sidebar
// is a WindowHost panel on our X11WindowSystem; the driver's second
// connection plays the program that takes drops. What the in-memory tests
// cannot show is shown here: the pointer stays with our window (its implicit
// grab) while it is outside it, the screen positions the window host works
// out are the ones the server sees, and the drag's own preview under the
// pointer is passed over when looking for the window to offer the drag to.
// Every wait polls both connections, bounded by the driver's watchdog.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/Clock.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Driver.hpp"
#include "Quorvel/Sidebar/RecentStack.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"

namespace {

using platform::WindowId;
using platform::x11::testing::X11Driver;

const base::Date kNow{800000000};

class DragOutTest : public ::testing::Test {
 protected:
  // Shows the stack of `path` in a sidebar panel and, to its right, another
  // program's window that takes dropped files.
  void show(const std::string& path) {
    controller.fill(context);
    ui::View stack = ui::View(app::RecentStack{{app::RecentFiles::File{path, kNow}}, app::Theme::light(),
                                               [this](const std::string& p) { opened.push_back(p); }})
                         .environment<app::ClockKey>(&clock);
    sidebar = std::make_unique<app::WindowHost>(
        context, platform::WindowOptions{.kind = platform::WindowKind::panel, .frame = {100, 400, 257, 240}}, stack);
    sidebar->window().orderFront();
    target = driver.addDropTarget({600, 300, 500, 400});
    started = sidebar->host().dragStarted().connect([this](std::shared_ptr<ui::DragSession> session) {
      ended = session->ended().connect([this](bool taken) { endings.push_back(taken); });
    });
    ASSERT_TRUE(driver.waitUntil([&] { return sidebar->window().isVisible() && sidebar->repaints() > 0; }));
    driver.settle();
  }

  // A point of the model's screen (y up) as root window coordinates (y down).
  std::pair<int, int> root(base::Point screen) {
    base::Point p = platform::flipped(screen, system.desktopFrame().height());
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }

  // The middle of the card of `name`, on the root window.
  std::pair<int, int> cardCentre(const std::string& name) {
    const ui::Node* card = viewsupport::labelled(sidebar->host().layout(), name);
    EXPECT_NE(card, nullptr) << name;
    return root(sidebar->toScreen(card ? card->frame().center() : base::Point{}));
  }

  void pointer(const std::vector<std::string>& arguments) {
    driver.xdotool(arguments);
    driver.settle();
  }
  static std::string number(int value) { return std::to_string(value); }

  // Presses on the card of `name` and pulls it a little to the right, which
  // begins its drag; then moves the pointer in steps to `to` (root
  // coordinates), waiting at each step for our window to have seen the
  // pointer there.
  void dragCard(const std::string& name, std::pair<int, int> to) {
    auto [x, y] = cardCentre(name);
    pointer({"mousemove", number(x), number(y)});
    pointer({"mousedown", "1"});
    pointer({"mousemove", number(x + 12), number(y)});
    ASSERT_TRUE(driver.waitUntil([&] { return sidebar->dragPreview() != nullptr; })) << "the card's drag began";
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i) {
      const int stepX = x + 12 + (to.first - x - 12) * i / steps;
      const int stepY = y + (to.second - y) * i / steps;
      pointer({"mousemove", number(stepX), number(stepY)});
      ASSERT_TRUE(driver.waitUntil([&] { return previewHolds(stepX, stepY); }))
          << "the preview follows the pointer to " << stepX << "," << stepY;
    }
  }

  // Whether the drag's preview window stands under the pointer at (x, y).
  bool previewHolds(int x, int y) {
    const app::WindowHost* preview = sidebar->dragPreview();
    if (!preview) return false;
    const base::Rect frame = platform::flipped(preview->frame(), system.desktopFrame().height());
    return frame.contains(base::Point{static_cast<double>(x), static_cast<double>(y)});
  }

  void release() { pointer({"mouseup", "1"}); }

  // Where the target window stands on the root window: the middle of it.
  std::pair<int, int> targetCentre() { return root({850, 500}); }

  X11Driver driver;
  platform::x11::X11WindowSystem& system = driver.x11();
  ui::FixedTextEngine text;
  app::WindowContext context{system, driver.loop(), text};
  actionsupport::RecordingController controller;
  base::ManualClock clock{kNow};
  testsupport::TempFolder folder;
  std::vector<std::string> opened;
  std::unique_ptr<app::WindowHost> sidebar;
  WindowId target = 0;
  std::vector<bool> endings;
  base::Subscription started;
  base::Subscription ended;
};

TEST_F(DragOutTest, ACardDroppedOnAnotherProgramsWindowHandsItTheFileAsAUriList) {
  const std::string path = (folder / "q3 report.pdf").string();
  std::ofstream(path) << "x";
  show(path);
  const auto to = targetCentre();
  dragCard("q3 report.pdf", to);
  const auto& seen = driver.dropTarget(target);
  ASSERT_TRUE(driver.waitUntil([&] { return !seen.positions.empty() && seen.positions.back() == to; }))
      << "the target hears where the pointer is, as the server has it";
  release();

  ASSERT_TRUE(driver.waitUntil([&] { return seen.received.size() == 1 && !endings.empty(); }));
  EXPECT_EQ(seen.received[0], "file://" + (folder / "q3%20report.pdf").string() + "\r\n");
  // Entered once and never left: neither the preview under the pointer nor
  // the sidebar stood between the pointer and the target on the way.
  EXPECT_EQ(std::ranges::count(seen.messages, "enter"), 1);
  EXPECT_EQ(std::ranges::count(seen.messages, "leave"), 0);
  EXPECT_EQ(seen.messages.back(), "drop");
  EXPECT_EQ(endings, std::vector<bool>{true});
  EXPECT_EQ(sidebar->dragPreview(), nullptr);
  EXPECT_TRUE(opened.empty()) << "a drag is no click";

  // The grab ended with the drag: the next click reaches the other program.
  pointer({"click", "1"});
  EXPECT_TRUE(driver.waitUntil([&] { return driver.pressesReceived(target) == 1; }));
}

TEST_F(DragOutTest, ACardWhoseFileWasDeletedOffersNothingAndTheDropEndsUntaken) {
  const std::string path = (folder / "gone report.pdf").string();
  std::ofstream(path) << "x";
  show(path);
  std::filesystem::remove(path);
  const auto to = targetCentre();
  dragCard("gone report.pdf", to);
  release();

  ASSERT_TRUE(driver.waitUntil([&] { return !endings.empty(); }));
  EXPECT_EQ(endings, std::vector<bool>{false});
  EXPECT_EQ(sidebar->dragPreview(), nullptr);
  driver.settle();
  const auto& seen = driver.dropTarget(target);
  EXPECT_TRUE(seen.received.empty());
  EXPECT_EQ(seen.messages, std::vector<std::string>{}) << "nothing was offered, so the target was never entered";
  EXPECT_TRUE(opened.empty());

  pointer({"click", "1"});
  EXPECT_TRUE(driver.waitUntil([&] { return driver.pressesReceived(target) == 1; }));
}

}  // namespace
