// The running application's panel under the real pointer: a toolbar button
// clicked after its tooltip came (the tooltip's window must never take the
// click), and the menu bar offered by a right click on the panel's
// background. Every wait polls with a bound (the fixture's patience).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Support/AppOnDisplay.hpp"

namespace {

using testsupport::sample::report;

// The menus and tooltips come and go while the test looks at the screen: a
// window gone between the listing and the reading of its attributes reads
// as nothing instead of ending the test.
int ignoreGoneWindows(Display*, XErrorEvent*) { return 0; }

class PanelPointerOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  PanelPointerOnDisplayTest() { saved.selectedTab = report.id; }
  void SetUp() override {
    testsupport::AppOnDisplayTest::SetUp();
    XSetErrorHandler(ignoreGoneWindows);
  }

  // The application's windows on screen besides the panel (menus, tooltips).
  std::vector<Window> others() const {
    std::vector<Window> found;
    for (Window window : look.shownBy(app->pid())) {
      if (window != panel) found.push_back(window);
    }
    return found;
  }
  bool moveTo(int x, int y) const {
    return xdotool({"mousemove", std::to_string(panelFrame.x + x), std::to_string(panelFrame.y + y)});
  }

  // The toolbar's rightmost button, "Reload this page" (top right, 32 points
  // square, 6 from the edge and 7 from the top).
  static constexpr int reloadX = panelWidth - 6 - 16;
  static constexpr int reloadY = 7 + 16;
  sidebar::SavedState saved = testsupport::sample::work({report});
};

TEST_F(PanelPointerOnDisplayTest, AClickOnAToolbarButtonAfterItsTooltipCameReachesTheButton) {
  start(saved);
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Off the button (so that its tooltip may come again), then onto it,
    // resting until the tooltip shows.
    ASSERT_TRUE(moveTo(128, panelFrame.height / 2)) << xdotoolLog();
    ASSERT_TRUE(testsupport::pollUntil([&] { return others().empty(); }, patience)) << "the tooltip went";
    ASSERT_TRUE(moveTo(reloadX, reloadY)) << xdotoolLog();
    ASSERT_TRUE(testsupport::pollUntil([&] { return !others().empty(); }, patience)) << "the tooltip came";
    ASSERT_TRUE(xdotool({"click", "1"})) << xdotoolLog();
    // Reloading a page the browser does not show opens it again.
    std::optional<nlohmann::json> open = commandOfType("open");
    ASSERT_TRUE(open) << "the click was lost\n" << logText();
    EXPECT_EQ(open->value("key", ""), report.id) << *open;
  }
}

TEST_F(PanelPointerOnDisplayTest, ARightClickOnThePanelsBackgroundOffersTheMenuBar) {
  start(saved);
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();

  // A click into an empty part of the panel makes it the key window; a
  // right click there opens the menu.
  const int x = panelFrame.x + 128;
  const int y = panelFrame.y + panelFrame.height / 2;
  ASSERT_TRUE(click(x, y)) << xdotoolLog();
  ASSERT_TRUE(testsupport::pollUntil([&] { return look.inputFocus() == panel; }, patience));
  ASSERT_TRUE(xdotool({"click", "3"})) << xdotoolLog();
  ASSERT_TRUE(testsupport::pollUntil([&] { return !others().empty(); }, patience)) << "the menu opened";
  // Into the first menu, the application's (its first item lit), and
  // Return: "Pause Quorvel".
  for (const char* key : {"Down", "Right", "Return"}) ASSERT_TRUE(xdotool({"key", key})) << xdotoolLog();
  EXPECT_EQ(nextFromBrowser(), "pause") << logText();
  EXPECT_TRUE(testsupport::pollUntil([&] { return others().empty(); }, patience)) << "the menu closed";
}

}  // namespace
