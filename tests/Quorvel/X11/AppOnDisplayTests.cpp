// The built application on a real X display with a window manager (the
// Xvfb and openbox of scripts/with-x11), in test mode on temporary folders:
// its sidebar panel appears at the left edge of the first screen, 257 wide
// and as tall as the screen, and SIGTERM ends it cleanly.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/X11/Xlib.hpp"
#include "Support/AppProcess.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::AppProcess;
using testsupport::WindowGeometry;

constexpr auto patience = 30s;

class AppOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) {
      GTEST_SKIP() << "the application is not built: " << testsupport::builtApplication();
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    fs::create_directories(config);
  }

  std::unique_ptr<AppProcess> start() {
    return std::make_unique<AppProcess>(
        AppProcess::Variables{
            {"SIDEBAR_DATA_DIR", data.string()},
            {"SIDEBAR_CHROME_DIR", (root / "chrome").string()},
            {"SIDEBAR_IMPORT_DIR", (root / "arc").string()},
            {"XDG_CONFIG_HOME", config.string()},
            {"HOME", root.path().string()},
        },
        log, AppProcess::Display::kept);
  }

  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
};

TEST_F(AppOnDisplayTest, ThePanelStands257WideAtTheLeftEdgeOfTheFirstScreenUntilSigtermEndsTheApplication) {
  testsupport::DisplayLook observer;
  ASSERT_TRUE(observer.connected());
  const WindowGeometry screen = observer.root();

  auto process = start();
  ASSERT_TRUE(process->started());

  // Polled until the window manager shows the panel where it belongs; the
  // last geometry seen tells what went wrong otherwise.
  auto inPlace = [](const WindowGeometry& g) { return g.viewable && g.x == 0 && g.y == 0 && g.width == 257; };
  std::vector<Window> clients;
  WindowGeometry seen;
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline && process->running()) {
    clients = observer.shownBy(process->pid());
    if (clients.size() == 1) {
      seen = observer.geometry(clients[0]);
      if (inPlace(seen)) break;
    }
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(process->running()) << testsupport::contentOf(log);
  ASSERT_EQ(clients.size(), 1u) << "windows of the application: " << clients.size();
  EXPECT_TRUE(inPlace(seen)) << seen;
  // As tall as the page beside it, which fills the screen's height (nothing
  // here reserves a part of the screen).
  EXPECT_EQ(seen.height, screen.height) << seen;

  process->signal(SIGTERM);
  std::optional<int> status = process->waitForExit(patience);
  ASSERT_TRUE(status) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << testsupport::contentOf(log);
  EXPECT_FALSE(fs::exists(data / "bridge.sock"));
}

}  // namespace
