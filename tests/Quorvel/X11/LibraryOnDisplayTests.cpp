// The Library on a real display: the built application in test mode (the
// Xvfb and openbox of scripts/with-x11), the real pointer clicking the
// sidebar's Library button, the Library covering the page and the panel,
// and the real Escape key closing it. Every wait polls with a bound; the
// application is ended by its process id.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "SidebarCore/SavedState.hpp"
#include "Support/AppOnDisplay.hpp"

namespace {

class LibraryOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  // The application's windows wider than the panel: the Library.
  std::optional<testsupport::WindowGeometry> libraryShown() const {
    for (Window window : look.shownBy(app->pid())) {
      testsupport::WindowGeometry seen = look.geometry(window);
      if (seen.viewable && seen.width > panelWidth) return seen;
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
  std::optional<testsupport::WindowGeometry> library;
  ASSERT_TRUE(testsupport::pollUntil([&] { return (library = libraryShown()).has_value(); }, patience))
      << logText();
  // Over the panel and the page beside it.
  EXPECT_EQ(library->x, 0);
  EXPECT_EQ(library->y, 0);
  EXPECT_EQ(library->height, panelFrame.height);
  EXPECT_GT(library->width, 257 + 400);

  ASSERT_TRUE(xdotool({"key", "Escape"})) << xdotoolLog();
  EXPECT_TRUE(testsupport::pollUntil([&] { return !libraryShown(); }, patience)) << logText();
  EXPECT_TRUE(app->running());
}

}  // namespace
