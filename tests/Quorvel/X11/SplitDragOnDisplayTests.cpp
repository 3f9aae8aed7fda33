// A tab row dragged from the running application's sidebar onto the browser
// page beside it, with the real pointer (xdotool through XTEST) on a real
// display (the Xvfb and openbox of scripts/with-x11): the overlay shows its
// slot over the left half of the page and nothing over the rest, and the
// drop makes the split, which the application saves. A stand-in host on the
// bridge socket reports the selected tab open in a browser. Every wait polls
// with a bound; the application is ended by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/SidebarPicture.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr auto patience = 30s;

const std::string report = "6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F02";
const std::string review = "6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F03";

sidebar::Node tab(const std::string& id, const std::string& title) {
  return sidebar::Node{.id = id, .kind = sidebar::Node::Kind::tab, .title = title, .url = "https://docs.example.org/" + title};
}

// One Space with two Today tabs; the first is selected.
sidebar::SavedState oneSpace() {
  sidebar::Space work{.id = "2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", .title = "Work", .profile = "Default"};
  work.today = {tab(report, "Quarterly report"), tab(review, "Design review notes")};
  sidebar::SavedState saved;
  saved.layout.spaces = {work};
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  saved.selectedTab = report;
  return saved;
}

class SplitDragOnDisplayTest : public ::testing::Test {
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
    ASSERT_TRUE(store().save(oneSpace(), base::Date{}).ok());
  }

  sidebar::Store store() const { return sidebar::Store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key")); }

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
            if (seen.x == 0 && seen.y == 0 && seen.width == 257) {
              geometry.height = seen.height;
              return true;
            }
          }
          return false;
        },
        patience);
    ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
    ASSERT_TRUE(shown) << "no panel";
  }

  // The stand-in host says hello and reports the selected tab open.
  void connectBrowser() {
    host = std::make_unique<testsupport::Peer>((data / "bridge.sock").string());
    ASSERT_TRUE(host->connected());
    ASSERT_TRUE(host->send(json{{"type", "hello"},
                                {"browser", "Chromium"},
                                {"version", "120.0"},
                                {"profile", "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d"}}
                               .dump()));
    bool resumed = false;
    while (std::optional<std::string> body = host->receive()) {
      if (json::parse(*body, nullptr, false).value("type", "") == "resume") {
        resumed = true;
        break;
      }
    }
    ASSERT_TRUE(resumed) << testsupport::contentOf(log);
    ASSERT_TRUE(host->send(json{{"type", "live"}, {"key", report}}.dump()));
  }

  void pointer(const std::vector<std::string>& arguments) {
    ASSERT_TRUE(testsupport::xdotool(arguments, root / "xdotool.log")) << testsupport::contentOf(root / "xdotool.log");
  }
  static std::string number(double value) { return std::to_string(static_cast<int>(value)); }

  // The application's windows on screen other than its panel.
  std::vector<testsupport::WindowGeometry> others() const {
    std::vector<testsupport::WindowGeometry> found;
    for (Window window : look.shownBy(app->pid())) {
      testsupport::WindowGeometry seen = look.geometry(window);
      if (!(seen.x == 0 && seen.y == 0 && seen.width == 257)) found.push_back(seen);
    }
    return found;
  }

  // Whether the screen shows the slot's colour at a root point.
  bool slotAt(int x, int y) const {
    const ui::Color seen = look.screenshot(x, y, 1, 1).pixel(0, 0);
    auto near = [](double a, double b) { return std::abs(a - b) < 0.03; };
    return near(seen.red, 0.12) && near(seen.green, 0.13) && near(seen.blue, 0.24);
  }

  std::optional<sidebar::SavedState> savedNow() const {
    auto loaded = store().load();
    if (!loaded.ok() || !loaded.value()) return std::nullopt;
    return *loaded.value();
  }

  testsupport::DisplayLook look;
  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  testsupport::SidebarGeometry geometry;
  std::unique_ptr<testsupport::AppProcess> app;
  std::unique_ptr<testsupport::Peer> host;
};

TEST_F(SplitDragOnDisplayTest, ARowDroppedOnTheLeftOfThePageBecomesTheFirstPaneOfASplit) {
  start();
  if (HasFatalFailure()) return;
  connectBrowser();
  if (HasFatalFailure()) return;

  const base::Point row = geometry.todayRow(0, 1).center();
  pointer({"mousemove", "--sync", number(row.x), number(row.y)});
  pointer({"mousedown", "1"});
  pointer({"mousemove", "--sync", number(row.x + 20), number(row.y)});
  // The drag began: the overlay stands over the page beside the panel.
  std::optional<testsupport::WindowGeometry> overlay;
  bool opened = testsupport::pollUntil(
      [&] {
        std::vector<testsupport::WindowGeometry> found = others();
        for (const auto& seen : found) {
          if (seen.x > 257 && seen.width > 600) overlay = seen;
        }
        return overlay.has_value();
      },
      patience);
  ASSERT_TRUE(opened) << "no overlay over the page\n" << testsupport::contentOf(log);

  const int leftX = overlay->x + 100;
  const int middleY = overlay->y + static_cast<int>(overlay->height / 2);
  pointer({"mousemove", "--sync", number(leftX - 40), number(middleY)});
  pointer({"mousemove", "--sync", number(leftX), number(middleY)});
  // The slot shows at the left edge of the page, and the rest of the page
  // stays uncovered.
  EXPECT_TRUE(testsupport::pollUntil([&] { return slotAt(overlay->x + 30, overlay->y + 30); }, patience))
      << "no slot at the left of the page";
  EXPECT_FALSE(slotAt(overlay->x + static_cast<int>(overlay->width) - 30, overlay->y + 30));
  pointer({"mouseup", "1"});

  bool split = testsupport::pollUntil(
      [&] {
        std::optional<sidebar::SavedState> now = savedNow();
        if (!now || now->layout.spaces.empty() || now->layout.spaces[0].today.empty()) return false;
        const sidebar::Node& first = now->layout.spaces[0].today[0];
        return first.kind == sidebar::Node::Kind::split && first.children.size() == 2 &&
               first.children[0].id == review && first.children[1].id == report && now->selectedTab == review;
      },
      patience);
  EXPECT_TRUE(split) << testsupport::contentOf(log);
  EXPECT_TRUE(testsupport::pollUntil([&] { return others().empty(); }, patience)) << "the overlay closed";
}

}  // namespace
