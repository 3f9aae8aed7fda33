// The Library on a real display: the built application in test mode (the
// Xvfb and openbox of scripts/with-x11), the real pointer clicking the
// sidebar's Library button, the Library covering the page and the panel,
// and the real Escape key closing it. Every wait polls with a bound; the
// application is ended by its process id.

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "SidebarCore/SavedState.hpp"
#include "Support/AppOnDisplay.hpp"

namespace {

class LibraryOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  // The application's window wider than the panel, the Library, and
  // where it stands.
  std::optional<std::pair<Window, testsupport::WindowGeometry>> libraryShown() const {
    for (Window window : look.shownBy(app->pid())) {
      testsupport::WindowGeometry seen = look.geometry(window);
      if (seen.viewable && seen.width > panelWidth) return std::pair(window, seen);
    }
    return std::nullopt;
  }
};

TEST_F(LibraryOnDisplayTest, TheSidebarsLibraryButtonOpensItOverPageAndPanelAndEscapeClosesIt) {
  start(testsupport::sample::work({testsupport::sample::report}));
  if (HasFatalFailure()) return;
  ASSERT_FALSE(libraryShown());

  // The Library button: the bottom bar's first 32-point square, 8 in.
  ASSERT_TRUE(click(24, panelFrame.height - 25)) << xdotoolLog();
  std::optional<std::pair<Window, testsupport::WindowGeometry>> shown;
  ASSERT_TRUE(testsupport::pollUntil([&] { return (shown = libraryShown()).has_value(); }, patience))
      << logText();
  const auto& [library, frame] = *shown;
  // Over the panel and the page beside it.
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 0);
  EXPECT_EQ(frame.height, panelFrame.height);
  EXPECT_GT(frame.width, 257 + 400);

  // It takes the keyboard, which the window manager hands over a moment
  // after showing it; a hand pressing Escape comes later still.
  ASSERT_TRUE(testsupport::pollUntil([&] { return look.inputFocus() == library; }, patience))
      << "the keyboard is at " << look.inputFocus() << ", the Library is " << library;
  ASSERT_TRUE(xdotool({"key", "Escape"})) << xdotoolLog();
  EXPECT_TRUE(testsupport::pollUntil([&] { return !libraryShown(); }, patience)) << logText();
  EXPECT_TRUE(app->running());
}

}  // namespace
