// Pausing on a real display, with a stand-in for a browser's host on the
// socket: the pause key pressed on the keyboard (xdotool) pauses once, the
// host is told "pause" and "resume", the sidebar's own shortcuts are given
// back to other programs while paused, F10 opens the menu bar and Return
// runs its item, and a paused application starts paused again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../AppRun.hpp"
#include "Platform/X11/Xlib.hpp"
#include "Support/AppProcess.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testsupport::Peer;

constexpr const char* identity = "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d";
constexpr auto patience = 30s;
// Longer than the pause toggle's debounce.
constexpr auto quiet = 700ms;

bool grabFailed = false;
int noteError(Display*, XErrorEvent*) {
  grabFailed = true;
  return 0;
}

// Whether another client holds Ctrl+S (the sidebar's hide key) on the root.
bool ctrlSHeldElsewhere(Display* display) {
  grabFailed = false;
  auto previous = XSetErrorHandler(noteError);
  Window root = DefaultRootWindow(display);
  KeyCode code = XKeysymToKeycode(display, XK_s);
  XGrabKey(display, code, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  const bool held = grabFailed;
  if (!held) {
    XUngrabKey(display, code, ControlMask, root);
    XSync(display, False);
  }
  XSetErrorHandler(previous);
  return held;
}

class PauseOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) GTEST_SKIP() << "the application is not built";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    fs::create_directories(config);
    testsupport::finishOnboarding(config);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }

  void start() {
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
  }

  // A host that said hello; returns the pause state it was answered with.
  std::optional<std::string> connect() {
    const fs::path socket = data / "bridge.sock";
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!testsupport::acceptsConnections(socket) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    host = std::make_unique<Peer>(socket.string());
    if (!host->connected()) return std::nullopt;
    host->send(json{{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", identity}}.dump());
    std::optional<json> state = e2e::nextCommand(*host, true);
    if (!state || !state->is_object()) return std::nullopt;
    return state->value("type", "");
  }

  // The next command other than a ping; none within `wait`.
  std::optional<std::string> next(std::chrono::milliseconds wait = patience) {
    std::optional<json> command = e2e::nextCommand(*host, true, wait);
    if (!command || !command->is_object()) return std::nullopt;
    return command->value("type", "");
  }

  void press(const std::string& keys) {
    std::vector<std::string> arguments{"/usr/bin/xdotool", "key", "--delay", "30"};
    std::stringstream words(keys);
    for (std::string word; words >> word;) arguments.push_back(word);
    testsupport::ChildProcess xdotool(testsupport::ChildProcess::Options{
        .arguments = arguments, .environment = testsupport::environmentWith({}, {}), .log = root / "xdotool.log"});
    ASSERT_TRUE(xdotool.started());
    ASSERT_TRUE(xdotool.waitForExit(10s));
  }

  // Polls (bounded) until the sidebar's own shortcuts are or are not ours.
  bool shortcutsHeld(bool held) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ctrlSHeldElsewhere(display) == held) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::string logText() const { return testsupport::contentOf(log); }

  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  Display* display = nullptr;
  std::unique_ptr<testsupport::AppProcess> app;
  std::unique_ptr<Peer> host;
};

TEST_F(PauseOnDisplayTest, ThePauseKeyAndTheMenuPauseOnceTellTheHostAndAPausedSidebarStartsPaused) {
  start();
  ASSERT_EQ(connect(), "resume") << logText();
  // The panel has the keyboard: the sidebar's shortcuts are ours.
  ASSERT_TRUE(shortcutsHeld(true)) << logText();

  // F10, into the first menu (its first item is highlighted), and Return:
  // "Pause Quorvel".
  press("F10 Down Right Return");
  ASSERT_EQ(next(), "pause") << logText();
  EXPECT_TRUE(shortcutsHeld(false)) << "paused, the sidebar gives its keys back";
  EXPECT_EQ(next(quiet), std::nullopt);

  // The pause key, pressed once, resumes once.
  press("ctrl+alt+super+s");
  EXPECT_EQ(next(), "resume") << logText();
  EXPECT_EQ(next(quiet), std::nullopt);
  press("ctrl+alt+super+s");
  EXPECT_EQ(next(), "pause") << logText();

  app->signal(SIGTERM);
  ASSERT_TRUE(app->waitForExit(30s)) << logText();
  host.reset();

  start();
  EXPECT_EQ(connect(), "pause") << logText();
  app->signal(SIGTERM);
  EXPECT_TRUE(app->waitForExit(30s));
}

}  // namespace
