// The command bar of the running application on a real display (the Xvfb
// and openbox of scripts/with-x11): a real click on the address pill opens
// it over the page with the keyboard, typing (xdotool) narrows its rows, and
// Return on a tab row makes the application open that tab in the connected
// browser (a stand-in host on the bridge socket); Escape closes it and the
// keyboard goes back to the sidebar. Every wait polls with a bound; the
// application is ended by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/X11/Xlib.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr auto patience = 30s;

struct Tab {
  const char* id;
  const char* title;
  const char* url;
};

// "Work" (current) with a pinned tab and two Today tabs; "Weekend" with two.
constexpr Tab calendar{"7A1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F01", "Team calendar", "https://calendar.example.org/team"};
constexpr Tab report{"7A1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F02", "Quarterly report", "https://docs.example.org/q3"};
constexpr Tab review{"7A1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F03", "Design review notes",
                     "https://notes.example.com/review"};
constexpr Tab trails{"7A1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F04", "Trail maps", "https://maps.example.net/trails"};
constexpr Tab bread{"7A1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F05", "Sourdough recipes", "https://food.example.com/bread"};

sidebar::Node node(const Tab& tab) {
  return sidebar::Node{.id = tab.id, .kind = sidebar::Node::Kind::tab, .title = tab.title, .url = tab.url};
}

sidebar::SavedState twoSpaces() {
  sidebar::Space work{.id = "3B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", .title = "Work", .profile = "Default"};
  work.pinned = {node(calendar)};
  work.today = {node(report), node(review)};
  sidebar::Space weekend{.id = "3B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C62", .title = "Weekend", .profile = "Default"};
  weekend.today = {node(trails), node(bread)};
  sidebar::SavedState saved;
  saved.layout.spaces = {work, weekend};
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return saved;
}

// The bar's heights: the field alone, with n rows.
constexpr int barHeight(int rows) { return rows == 0 ? 62 : 62 + 46 * rows + 15; }

class CommandBarOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) {
      GTEST_SKIP() << "the application is not built: " << testsupport::builtApplication();
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    ASSERT_TRUE(look.connected());
    focusDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(focusDisplay, nullptr);
    fs::create_directories(config);
    testsupport::finishOnboarding(config);
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
    base::Status written = store.save(twoSpaces(), base::Date{});
    ASSERT_TRUE(written.ok()) << written.message();
  }

  void TearDown() override {
    if (focusDisplay) XCloseDisplay(focusDisplay);
  }

  // Starts the application and waits (bounded) for its panel at the left edge.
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
    bool shown = testsupport::pollUntil(
        [&] {
          if (!app->running()) return true;
          for (Window window : look.shownBy(app->pid())) {
            testsupport::WindowGeometry seen = look.geometry(window);
            if (seen.viewable && seen.x == 0 && seen.y == 0 && seen.width == 257) {
              panel = window;
              return true;
            }
          }
          return false;
        },
        patience);
    ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
    ASSERT_TRUE(shown && panel != 0) << "no panel";
  }

  // The bar's window while it is shown; 0 when it is not.
  Window bar() const {
    for (Window window : look.shownBy(app->pid())) {
      if (window != panel && look.geometry(window).viewable) return window;
    }
    return 0;
  }
  // Waits (bounded) until the bar is shown with the height of `rows` rows.
  ::testing::AssertionResult barShows(int rows) {
    testsupport::WindowGeometry seen;
    bool ok = testsupport::pollUntil(
        [&] {
          Window window = bar();
          if (window == 0) return false;
          seen = look.geometry(window);
          return seen.height == barHeight(rows);
        },
        patience);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the bar is not " << barHeight(rows) << " high: " << seen;
  }
  Window focused() const {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(focusDisplay, &window, &revert);
    return window;
  }

  void xdotool(const std::vector<std::string>& arguments) {
    ASSERT_TRUE(testsupport::xdotool(arguments, root / "xdotool.log")) << testsupport::contentOf(root / "xdotool.log");
  }
  // A real click on the address pill, under the toolbar.
  void clickPill() {
    ASSERT_TRUE(testsupport::clickAt(128, 7 + 32 + 8 + 17, root / "xdotool.log"))
        << testsupport::contentOf(root / "xdotool.log");
  }

  testsupport::DisplayLook look;
  Display* focusDisplay = nullptr;
  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  std::unique_ptr<testsupport::AppProcess> app;
  Window panel = 0;
};

TEST_F(CommandBarOnDisplayTest, TypingNarrowsTheRowsAndReturnOnATabRowOpensItInTheBrowser) {
  start();
  if (HasFatalFailure()) return;

  testsupport::Peer host((data / "bridge.sock").string());
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(json{{"type", "hello"},
                             {"browser", "Chromium"},
                             {"version", "120.0"},
                             {"profile", "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d"}}
                            .dump()));
  auto answered = [&] {
    while (std::optional<std::string> body = host.receive()) {
      if (json::parse(*body, nullptr, false).value("type", "") == "resume") return true;
    }
    return false;
  };
  ASSERT_TRUE(answered()) << testsupport::contentOf(log);

  clickPill();
  if (HasFatalFailure()) return;
  // The empty field lists the two Today tabs, and the bar has the keyboard.
  ASSERT_TRUE(barShows(2)) << testsupport::contentOf(log);
  const Window shown = bar();
  EXPECT_TRUE(testsupport::pollUntil([&] { return focused() == shown; }, patience));

  // "re": three tabs with a word that begins so, and the search.
  xdotool({"type", "--delay", "30", "re"});
  EXPECT_TRUE(barShows(4));
  // "rep": the search, then the one report.
  xdotool({"type", "--delay", "30", "p"});
  EXPECT_TRUE(barShows(2));
  xdotool({"key", "Down"});
  xdotool({"key", "Return"});
  if (HasFatalFailure()) return;

  std::optional<json> open;
  while (std::optional<std::string> body = host.receive()) {
    json command = json::parse(*body, nullptr, false);
    if (command.is_object() && command.value("type", "") == "open") {
      open = command;
      break;
    }
  }
  ASSERT_TRUE(open) << "no open command\n" << testsupport::contentOf(log);
  EXPECT_EQ(open->value("key", ""), report.id) << *open;
  EXPECT_EQ(open->value("url", ""), report.url) << *open;
  EXPECT_TRUE(testsupport::pollUntil([&] { return bar() == 0; }, patience)) << "the bar stays open";
}

TEST_F(CommandBarOnDisplayTest, EscapeClosesTheBarAndTheKeyboardGoesBackToTheSidebar) {
  start();
  if (HasFatalFailure()) return;
  clickPill();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(barShows(2)) << testsupport::contentOf(log);
  const Window shown = bar();
  ASSERT_TRUE(testsupport::pollUntil([&] { return focused() == shown; }, patience));

  xdotool({"key", "Escape"});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testsupport::pollUntil([&] { return bar() == 0; }, patience)) << "the bar stays open";
  EXPECT_TRUE(testsupport::pollUntil([&] { return focused() == panel; }, patience))
      << "the keyboard is at " << focused() << ", the panel is " << panel;
}

}  // namespace
