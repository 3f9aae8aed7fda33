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
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::AppProcess;

constexpr auto patience = 30s;

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y << (g.viewable ? " viewable" : " unmapped");
}

// A connection of our own to the display, to look at the application's
// windows as the window manager sees them.
class Observer {
 public:
  Observer() : display_(XOpenDisplay(nullptr)) {}
  ~Observer() {
    if (display_) XCloseDisplay(display_);
  }
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  bool connected() const { return display_ != nullptr; }
  Geometry root() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
    return Geometry{0, 0, attributes.width, attributes.height, true};
  }

  // The application's windows on screen: the panel stands outside the
  // window manager's control, so they are looked for among the root
  // window's children, by their _NET_WM_PID.
  std::vector<Window> shownBy(pid_t pid) const {
    std::vector<Window> found;
    Window rootWindow = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &rootWindow, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
      std::vector<unsigned long> owner = property(children[i], "_NET_WM_PID", XA_CARDINAL);
      if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid && geometry(children[i]).viewable) {
        found.push_back(children[i]);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // Where the window's own area lies on the root window.
  Geometry geometry(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return Geometry{x, y, attributes.width, attributes.height, attributes.map_state == IsViewable};
  }

 private:
  std::vector<unsigned long> property(Window window, const char* name, Atom type) const {
    Atom atom = XInternAtom(display_, name, False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display_, window, atom, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        values.assign(items, items + count);
      }
      XFree(data);
    }
    return values;
  }

  Display* display_;
};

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
  Observer observer;
  ASSERT_TRUE(observer.connected());
  const Geometry screen = observer.root();

  auto process = start();
  ASSERT_TRUE(process->started());

  // Polled until the window manager shows the panel where it belongs; the
  // last geometry seen tells what went wrong otherwise.
  auto inPlace = [](const Geometry& g) { return g.viewable && g.x == 0 && g.y == 0 && g.width == 257; };
  std::vector<Window> clients;
  Geometry seen;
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
