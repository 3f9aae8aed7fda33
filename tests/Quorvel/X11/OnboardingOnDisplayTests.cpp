// The welcome flow of the running application on a real display (the Xvfb
// and openbox of scripts/with-x11): a first start in test mode opens the
// welcome window and gives it the keyboard; the real keyboard (xdotool)
// walks it page by page with Return and the right arrow, each page change
// read back from the page the application saves, and Return on the last
// page finishes: the window goes and the flow is recorded as done. Every
// wait polls with a bound; the application is ended by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "SidebarCore/OnboardingPage.hpp"
#include "Support/AppProcess.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sidebar::OnboardingPage;

constexpr auto patience = 30s;

// The application's windows come and go while the test reads them: a window
// gone between the listing and the reading of its properties reads as
// nothing instead of ending the test.
int ignoreGoneWindows(Display*, XErrorEvent*) { return 0; }

class OnboardingOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) {
      GTEST_SKIP() << "the application is not built: " << testsupport::builtApplication();
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    ASSERT_TRUE(look.connected());
    XSetErrorHandler(ignoreGoneWindows);
    fs::create_directories(config);
  }

  void TearDown() override {
    if (app && app->running()) {
      app->signal(SIGTERM);
      (void)app->waitForExit(patience);
    }
  }

  // What the application saved, read afresh from its file.
  std::optional<std::int64_t> savedPage() const { return preferences().intValue("onboarding.page"); }
  base::Defaults preferences() const { return base::Defaults("dev.drennick.quorvel", config); }

  // The application's windows of the welcome window's size.
  std::vector<Window> welcomeWindows() const {
    std::vector<Window> found;
    for (Window window : look.shownBy(app->pid())) {
      const testsupport::WindowGeometry seen = look.geometry(window);
      if (seen.viewable && seen.width == app::OnboardingWindow::welcomeSize.width &&
          seen.height == app::OnboardingWindow::welcomeSize.height) {
        found.push_back(window);
      }
    }
    return found;
  }

  bool press(const std::string& key) { return testsupport::xdotool({"key", "--clearmodifiers", key}, root / "xdotool.log"); }

  testsupport::DisplayLook look;
  testsupport::TempFolder root;
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  std::unique_ptr<testsupport::AppProcess> app;
};

TEST_F(OnboardingOnDisplayTest, AFirstStartShowsTheWelcomeWindowWhoseKeysWalkItToTheEndAndFinish) {
  app = std::make_unique<testsupport::AppProcess>(
      testsupport::AppProcess::Variables{
          {"SIDEBAR_DATA_DIR", (root / "data").string()},
          {"SIDEBAR_CHROME_DIR", (root / "chrome").string()},
          {"SIDEBAR_IMPORT_DIR", (root / "arc").string()},
          {"SIDEBAR_BROWSER_APP", "/bin/true"},
          {"XDG_CONFIG_HOME", config.string()},
          {"HOME", root.path().string()},
      },
      log, testsupport::AppProcess::Display::kept);
  ASSERT_TRUE(app->started());

  // The welcome window, once it has the keyboard.
  std::optional<Window> welcome;
  const bool shown = testsupport::pollUntil(
      [&] {
        if (!app->running()) return true;
        const std::vector<Window> windows = welcomeWindows();
        if (windows.size() != 1 || look.activeWindow() != windows[0]) return false;
        welcome = windows[0];
        return true;
      },
      patience);
  ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
  ASSERT_TRUE(shown && welcome) << "no welcome window with the keyboard\n" << testsupport::contentOf(log);
  EXPECT_EQ(look.title(*welcome), app::OnboardingWindow::title);
  ASSERT_TRUE(testsupport::pollUntil([&] { return savedPage() == 0; }, patience)) << "saved page " << savedPage().value_or(-1);

  // Return on the first page and on the tour's pages (which have nothing to
  // apply), the right arrow on the others; each step waits for the page the
  // application saves to move on. Twelve pages at most.
  std::int64_t page = 0;
  for (int step = 0; step < 12 && page != sidebar::rawValue(OnboardingPage::done); ++step) {
    const std::optional<OnboardingPage> now = sidebar::onboardingPage(static_cast<int>(page));
    ASSERT_TRUE(now);
    const std::string key = *now == OnboardingPage::welcome || sidebar::isTour(*now) ? "Return" : "Right";
    ASSERT_TRUE(press(key)) << testsupport::contentOf(root / "xdotool.log");
    const std::int64_t before = page;
    ASSERT_TRUE(testsupport::pollUntil(
        [&] {
          page = savedPage().value_or(before);
          return page > before;
        },
        patience))
        << key << " on page " << before << " did not move on\n"
        << testsupport::contentOf(log);
  }
  ASSERT_EQ(page, sidebar::rawValue(OnboardingPage::done));
  ASSERT_EQ(welcomeWindows().size(), 1u);

  // Return on the last page finishes: the window goes.
  ASSERT_TRUE(press("Return"));
  const bool gone = testsupport::pollUntil([&] { return !app->running() || welcomeWindows().empty(); }, patience);
  ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
  EXPECT_TRUE(gone) << "the welcome window stays";
  EXPECT_TRUE(testsupport::pollUntil([&] { return preferences().boolValue("onboarding.done") == true; }, patience));
}

}  // namespace
