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

}  // namespace
