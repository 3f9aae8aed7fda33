// The built application on a real display with a window manager (the Xvfb
// and openbox of scripts/with-x11), in test mode on temporary folders: its
// sidebar panel appears at the left edge of the first screen, 257 wide and
// as tall as the screen, and SIGTERM ends it cleanly.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "Support/AppOnDisplay.hpp"

namespace {

namespace fs = std::filesystem;

// A user who has been through the welcome flow: the panel is the
// application's one window.
using AppOnDisplayTest = testsupport::AppOnDisplayTest;

TEST_F(AppOnDisplayTest, ThePanelStands257WideAtTheLeftEdgeOfTheFirstScreenUntilSigtermEndsTheApplication) {
  const testsupport::WindowGeometry screen = look.root();

  start();
  if (HasFatalFailure()) return;
  const std::vector<Window> clients = look.shownBy(app->pid());
  EXPECT_EQ(clients.size(), 1u) << "windows of the application: " << clients.size();
  // As tall as the page beside it, which fills the screen's height (nothing
  // here reserves a part of the screen).
  EXPECT_EQ(panelFrame.height, screen.height) << panelFrame;

  std::optional<int> status = terminate();
  ASSERT_TRUE(status) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << logText();
  EXPECT_FALSE(fs::exists(data / "bridge.sock"));
}

// The menu bar on F10 with several Spaces of two profiles: the pointer rests
// on each of its menus in turn, as a person looks through them, and on the
// profile switcher inside the Spaces menu. Nothing fails on the way, and the
// application still answers after it.
TEST_F(AppOnDisplayTest, EveryMenuOfTheMenuBarOpensUnderThePointer) {
  using namespace testsupport::sample;
  sidebar::SavedState saved = layout({space("S1", "Work", {calendar, report}), space("S2", "Home", {trails}),
                                      space("S3", "Reading", {review}), space("S4", "Kitchen", {bread})});
  saved.layout.spaces[3].profile = "chrome-play";
  saved.layout.profiles->push_back(sidebar::Profile{.key = "chrome-play", .name = "Play", .browser = "chrome"});
  start(saved);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(click(120, panelFrame.height - 120)) << xdotoolLog();
  ASSERT_TRUE(xdotool({"key", "F10"})) << xdotoolLog();
  // The menus' rows, 22 high below a 5 point margin, in a popup at the
  // panel's top left; each submenu opens at the right of its row.
  auto menuShown = [&](int atLeast) {
    return testsupport::pollUntil(
        [&] {
          int popups = 0;
          for (Window window : look.shownBy(app->pid())) {
            if (look.geometry(window).width < 257 || look.geometry(window).height < panelFrame.height) ++popups;
          }
          return popups >= atLeast;
        },
        std::chrono::seconds(10));
  };
  ASSERT_TRUE(menuShown(1)) << logText();
  for (int row = 0; row < 9; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "40", std::to_string(16 + 22 * row)})) << xdotoolLog();
    EXPECT_TRUE(menuShown(2)) << logText();
  }
  // Into the Spaces menu's last row, the profile switcher, whose submenu
  // opens; then onto another menu and back, a few times.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "40", std::to_string(16 + 22 * 4)})) << xdotoolLog();
    // The Spaces menu, the tallest with its four Spaces, once it has
    // replaced the menu open before.
    std::optional<testsupport::WindowGeometry> spaces;
    testsupport::pollUntil(
        [&] {
          for (Window window : look.shownBy(app->pid())) {
            testsupport::WindowGeometry seen = look.geometry(window);
            if (seen.viewable && seen.x > 100 && seen.width < 400 && seen.height >= 250) spaces = seen;
          }
          return spaces.has_value();
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(spaces) << logText();
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(spaces->x + 60),
                         std::to_string(spaces->y + spaces->height - 16)}))
        << xdotoolLog();
    EXPECT_TRUE(menuShown(3)) << logText();
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "40", std::to_string(16 + 22 * 3)})) << xdotoolLog();
  }
  EXPECT_EQ(logText().find("run loop callback failed"), std::string::npos) << logText();
  EXPECT_TRUE(app->running());
}

}  // namespace
