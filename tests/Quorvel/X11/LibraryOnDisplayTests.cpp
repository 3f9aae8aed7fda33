// The Library on a real display: the built application in test mode (the
// Xvfb and openbox of scripts/with-x11), the real pointer clicking the
// sidebar's Library button, the Library covering the page and the panel,
// and the real Escape key closing it. Every wait polls with a bound; the
// application is ended by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto patience = 30s;

sidebar::SavedState oneSpace() {
  sidebar::Space work{.id = "2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", .title = "Work", .profile = "Default"};
  work.today = {sidebar::Node{.id = "6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F02", .kind = sidebar::Node::Kind::tab,
                              .title = "Quarterly report", .url = "https://docs.example.org/q3"}};
  sidebar::SavedState saved;
  saved.layout.spaces = {work};
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return saved;
}

class LibraryOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) {
      GTEST_SKIP() << "the application is not built: " << testsupport::builtApplication();
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    ASSERT_TRUE(look.connected());
    fs::create_directories(config);
    testsupport::finishOnboarding(config);
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
    base::Status written = store.save(oneSpace(), base::Date{});
    ASSERT_TRUE(written.ok()) << written.message();
  }

  // The application's windows wider than the panel: the Library.
  std::optional<testsupport::WindowGeometry> libraryShown() const {
    for (Window window : look.shownBy(app->pid())) {
      testsupport::WindowGeometry seen = look.geometry(window);
      if (seen.viewable && seen.width > 257) return seen;
    }
    return std::nullopt;
  }

  testsupport::DisplayLook look;
  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  std::unique_ptr<testsupport::AppProcess> app;
};

TEST_F(LibraryOnDisplayTest, TheSidebarsLibraryButtonOpensItOverPageAndPanelAndEscapeClosesIt) {
  app = std::make_unique<testsupport::AppProcess>(
      testsupport::AppProcess::Variables{
          {"SIDEBAR_DATA_DIR", data.string()},
          {"SIDEBAR_CHROME_DIR", (root / "chrome").string()},
          {"SIDEBAR_IMPORT_DIR", (root / "arc").string()},
          {"SIDEBAR_BROWSER_APP", "/bin/true"},
          {"XDG_CONFIG_HOME", config.string()},
          {"HOME", root.path().string()},
      },
      log, testsupport::AppProcess::Display::kept);
  ASSERT_TRUE(app->started());

  testsupport::WindowGeometry panel;
  bool shown = testsupport::pollUntil(
      [&] {
        if (!app->running()) return true;
        for (Window window : look.shownBy(app->pid())) {
          panel = look.geometry(window);
          if (panel.viewable && panel.x == 0 && panel.y == 0 && panel.width == 257) return true;
        }
        return false;
      },
      patience);
  ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
  ASSERT_TRUE(shown && panel.width == 257) << "the panel: " << panel;
  ASSERT_FALSE(libraryShown());

  // The Library button: the bottom bar's first 32-point square, 8 in.
  ASSERT_TRUE(testsupport::clickAt(24, panel.height - 25, root / "xdotool.log"))
      << testsupport::contentOf(root / "xdotool.log");
  std::optional<testsupport::WindowGeometry> library;
  ASSERT_TRUE(testsupport::pollUntil([&] { return (library = libraryShown()).has_value(); }, patience))
      << testsupport::contentOf(log);
  // Over the panel and the page beside it.
  EXPECT_EQ(library->x, 0);
  EXPECT_EQ(library->y, 0);
  EXPECT_EQ(library->height, panel.height);
  EXPECT_GT(library->width, 257 + 400);

  ASSERT_TRUE(testsupport::xdotool({"key", "Escape"}, root / "xdotool.log"))
      << testsupport::contentOf(root / "xdotool.log");
  EXPECT_TRUE(testsupport::pollUntil([&] { return !libraryShown(); }, patience)) << testsupport::contentOf(log);
  EXPECT_TRUE(app->running());
}

}  // namespace
