// The command bar of the running application on a real display (the Xvfb
// and openbox of scripts/with-x11): a real click on the address pill opens
// it over the page with the keyboard, typing (xdotool) narrows its rows, and
// Return on a tab row makes the application open that tab in the connected
// browser (a stand-in host on the bridge socket); Escape closes it and the
// keyboard goes back to the sidebar. Every wait polls with a bound; the
// application is ended by its process id.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SidebarCore/SavedState.hpp"
#include "Support/AppOnDisplay.hpp"

namespace {

using nlohmann::json;
using testsupport::sample::report;
using testsupport::sample::workAndWeekend;

// The bar's heights: the field alone, with n rows.
constexpr int barHeight(int rows) { return rows == 0 ? 62 : 62 + 46 * rows + 15; }

class CommandBarOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  // The bar's window while it is shown; 0 when it is not.
  Window bar() const {
    for (Window window : look.shownBy(app->pid())) {
      if (window != panel && look.geometry(window).viewable) return window;
    }
    return 0;
  }
  // Waits (bounded) until the bar is shown with the height of `rows` rows.
  ::testing::AssertionResult barShows(int rows) {
    testsupport::WindowGeometry seen;
    bool ok = testsupport::pollUntil(
        [&] {
          Window window = bar();
          if (window == 0) return false;
          seen = look.geometry(window);
          return seen.height == barHeight(rows);
        },
        patience);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the bar is not " << barHeight(rows) << " high: " << seen;
  }

  void type(const std::vector<std::string>& arguments) { ASSERT_TRUE(xdotool(arguments)) << xdotoolLog(); }
  // A real click on the address pill, under the toolbar.
  void clickPill() { ASSERT_TRUE(click(128, 7 + 32 + 8 + 17)) << xdotoolLog(); }
};

TEST_F(CommandBarOnDisplayTest, TypingNarrowsTheRowsAndReturnOnATabRowOpensItInTheBrowser) {
  start(workAndWeekend());
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();

  clickPill();
  if (HasFatalFailure()) return;
  // The empty field lists the two Today tabs, and the bar has the keyboard.
  ASSERT_TRUE(barShows(2)) << logText();
  const Window shown = bar();
  EXPECT_TRUE(testsupport::pollUntil([&] { return look.inputFocus() == shown; }, patience));

  // "re": three tabs with a word that begins so, and the search.
  type({"type", "--delay", "30", "re"});
  EXPECT_TRUE(barShows(4));
  // "rep": the search, then the one report.
  type({"type", "--delay", "30", "p"});
  EXPECT_TRUE(barShows(2));
  type({"key", "Down"});
  type({"key", "Return"});
  if (HasFatalFailure()) return;

  std::optional<json> open = commandOfType("open");
  ASSERT_TRUE(open) << "no open command\n" << logText();
  EXPECT_EQ(open->value("key", ""), report.id) << *open;
  EXPECT_EQ(open->value("url", ""), report.url) << *open;
  EXPECT_TRUE(testsupport::pollUntil([&] { return bar() == 0; }, patience)) << "the bar stays open";
}

TEST_F(CommandBarOnDisplayTest, EscapeClosesTheBarAndTheKeyboardGoesBackToTheSidebar) {
  start(workAndWeekend());
  if (HasFatalFailure()) return;
  clickPill();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(barShows(2)) << logText();
  const Window shown = bar();
  ASSERT_TRUE(testsupport::pollUntil([&] { return look.inputFocus() == shown; }, patience));

  type({"key", "Escape"});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testsupport::pollUntil([&] { return bar() == 0; }, patience)) << "the bar stays open";
  EXPECT_TRUE(testsupport::pollUntil([&] { return look.inputFocus() == panel; }, patience))
      << "the keyboard is at " << look.inputFocus() << ", the panel is " << panel;
}

}  // namespace
