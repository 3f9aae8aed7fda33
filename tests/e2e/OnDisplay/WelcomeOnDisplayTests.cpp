// The welcome window on a real display: a first start in test mode shows it;
// closing it by the window manager finishes the welcome flow, so the next
// start on the same folders shows no welcome window at all.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../AppRun.hpp"
#include "Base/Defaults.hpp"
#include "Platform/X11/Xlib.hpp"
#include "Support/AppProcess.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testsupport::Peer;

constexpr const char* identity = "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d";
constexpr const char* welcomeTitle = "Welcome to Quorvel";
constexpr auto patience = 30s;

// Every window on the display, mapped or not, whose name is `title`.
void collectNamed(Display* display, Window window, const std::string& title, std::vector<Window>& found) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    if (title == name) found.push_back(window);
    XFree(name);
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) collectNamed(display, children[i], title, found);
  if (children) XFree(children);
}

std::vector<Window> windowsNamed(Display* display, const std::string& title) {
  std::vector<Window> found;
  XSync(display, False);
  collectNamed(display, DefaultRootWindow(display), title, found);
  return found;
}

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

class WelcomeOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) GTEST_SKIP() << "the application is not built";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    fs::create_directories(config);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (app && app->running()) {
      app->signal(SIGTERM);
      app->waitForExit(patience);
    }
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

  void stop() {
    app->signal(SIGTERM);
    ASSERT_TRUE(app->waitForExit(patience)) << testsupport::contentOf(log);
  }

  // A host's hello answered: the launch, the welcome step included, is over.
  bool launched() {
    const fs::path socket = data / "bridge.sock";
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!testsupport::acceptsConnections(socket) && std::chrono::steady_clock::now() < deadline) {
      if (!app->running()) return false;
      std::this_thread::sleep_for(20ms);
    }
    Peer host(socket.string());
    if (!host.connected()) return false;
    host.send(json{{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", identity}}.dump());
    return e2e::commandOfType(host, "resume").has_value();
  }

  // Polls (bounded) for the welcome window on screen.
  std::optional<Window> shownWelcome() {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline && app->running()) {
      for (Window window : windowsNamed(display, welcomeTitle)) {
        if (viewable(display, window)) return window;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // Asks the window manager to close the window, as its close button does.
  void closeByWindowManager(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // a pager or similar tool: the user's own request
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
  }

  // Polls (bounded) until the preferences say the welcome flow is finished.
  bool finishedInPreferences() {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      base::Defaults defaults("dev.drennick.quorvel", config);
      if (defaults.boolValue("onboarding.done") == true) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  Display* display = nullptr;
  std::unique_ptr<testsupport::AppProcess> app;
};

TEST_F(WelcomeOnDisplayTest, AFirstStartShowsTheWelcomeWindowAndAStartAfterFinishingDoesNot) {
  start();
  std::optional<Window> welcome = shownWelcome();
  ASSERT_TRUE(welcome) << testsupport::contentOf(log);

  closeByWindowManager(*welcome);
  ASSERT_TRUE(finishedInPreferences()) << testsupport::contentOf(log);
  stop();

  start();
  ASSERT_TRUE(launched()) << testsupport::contentOf(log);
  EXPECT_TRUE(windowsNamed(display, welcomeTitle).empty());
  EXPECT_TRUE(app->running());
}

}  // namespace
