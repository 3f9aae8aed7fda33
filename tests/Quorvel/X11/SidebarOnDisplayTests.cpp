// The running application's sidebar as a person sees and uses it: the built
// application on a real display (the Xvfb and openbox of scripts/with-x11)
// in test mode over a saved state of two Spaces, its panel read back from
// the screen and compared with the sidebar view painted by a TestHost over
// the same state, and the real pointer (xdotool) clicking a tab row and a
// Space strip item. A stand-in host on the bridge socket hears what the
// click asks of the browser. Every wait polls with a bound; the application
// is ended by its process id.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorvel/ViewSupport.hpp"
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
using testsupport::SidebarGeometry;

constexpr auto patience = 30s;

struct Tab {
  const char* id;
  const char* title;
  const char* url;
};

// Two Spaces of the one Chrome profile: "Work" with a pinned tab and two
// Today tabs (current), "Weekend" with two Today tabs.
constexpr Tab calendar{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F01", "Team calendar", "https://calendar.example.org/team"};
constexpr Tab report{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F02", "Quarterly report", "https://docs.example.org/q3"};
constexpr Tab review{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F03", "Design review notes",
                     "https://notes.example.com/review"};
constexpr Tab trails{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F04", "Trail maps", "https://maps.example.net/trails"};
constexpr Tab bread{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F05", "Sourdough recipes", "https://food.example.com/bread"};

sidebar::Node node(const Tab& tab) {
  return sidebar::Node{.id = tab.id, .kind = sidebar::Node::Kind::tab, .title = tab.title, .url = tab.url};
}

sidebar::SavedState twoSpaces() {
  sidebar::Space work{.id = "2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", .title = "Work", .profile = "Default"};
  work.pinned = {node(calendar)};
  work.today = {node(report), node(review)};
  sidebar::Space weekend{.id = "2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C62", .title = "Weekend", .profile = "Default"};
  weekend.today = {node(trails), node(bread)};
  sidebar::SavedState saved;
  saved.layout.spaces = {work, weekend};
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return saved;
}

class SidebarOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testsupport::builtApplication())) {
      GTEST_SKIP() << "the application is not built: " << testsupport::builtApplication();
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    ASSERT_TRUE(look.connected());
    fs::create_directories(config);
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    base::Status written = store().save(saved, base::Date{});
    ASSERT_TRUE(written.ok()) << written.message();
  }

  sidebar::Store store() const { return sidebar::Store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key")); }

  // Starts the application on the display and waits (bounded) for its panel
  // to stand at the left edge, 257 wide; its height is the geometry's.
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
    testsupport::WindowGeometry seen;
    bool shown = testsupport::pollUntil(
        [&] {
          if (!app->running()) return true;
          for (Window window : look.shownBy(app->pid())) {
            seen = look.geometry(window);
            if (seen.viewable && seen.x == 0 && seen.y == 0 && seen.width == 257) return true;
          }
          return false;
        },
        patience);
    ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
    ASSERT_TRUE(shown && seen.width == 257) << "the panel: " << seen;
    geometry.height = seen.height;
  }

  ui::Bitmap panelPixels() const { return look.screenshot(0, 0, 257, static_cast<int>(geometry.height)); }

  // Waits (bounded) until the screen shows, in every region, what the view
  // paints over `expected` (a few pixels of smoothing aside); the last
  // screenshot is kept in the build folder as `name`.png.
  ::testing::AssertionResult showsInPanel(const sidebar::SavedState& expected, const std::vector<base::Rect>& regions,
                                          const std::string& name) {
    testsupport::SidebarPicture picture(expected, {257, geometry.height});
    const ui::Bitmap reference = picture.render();
    (void)reference.writePng(viewsupport::pngPath(name + "-expected.png"));
    std::optional<ui::Bitmap> shot;
    std::string differences;
    bool same = testsupport::pollUntil(
        [&] {
          shot = panelPixels();
          differences.clear();
          for (const base::Rect& region : regions) {
            int differing = testsupport::differingPixels(*shot, reference, region);
            if (differing > allowance) {
              differences += " " + std::to_string(differing) + " pixels at y " + std::to_string(region.y());
            }
          }
          return differences.empty();
        },
        patience);
    (void)shot->writePng(viewsupport::pngPath(name + ".png"));
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the panel differs from the view:" << differences << " (see "
                                         << viewsupport::pngPath(name + ".png") << ")";
  }


  // The panel and the test paint with the same code and fonts; a few pixels
  // of smoothing may still differ. A row with another title, a highlight
  // or a dot in another place differs by dozens or hundreds.
  static constexpr int allowance = 8;

  void click(base::Point point) {
    ASSERT_TRUE(testsupport::clickAt(static_cast<int>(point.x), static_cast<int>(point.y), root / "xdotool.log"))
        << testsupport::contentOf(root / "xdotool.log");
  }

  // The saved state as the application last wrote it; none when it cannot
  // be read.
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
  sidebar::SavedState saved = twoSpaces();
  SidebarGeometry geometry;
  std::unique_ptr<testsupport::AppProcess> app;
};


TEST_F(SidebarOnDisplayTest, ThePanelShowsTheCurrentSpacesTitleAndTabsWhereTheFramePutsThem) {
  start();
  if (HasFatalFailure()) return;

  // The view over the saved state puts each title in its place of the frame.
  testsupport::SidebarPicture picture(saved, {257, geometry.height});
  struct Placed {
    const char* text;
    base::Rect band;
  };
  const std::vector<Placed> places{
      {"Work", geometry.header()},
      {calendar.title, geometry.pinnedRow(0)},
      {report.title, geometry.todayRow(1, 0)},
      {review.title, geometry.todayRow(1, 1)},
  };
  const ui::Bitmap reference = picture.render();
  std::vector<base::Rect> regions;
  for (const Placed& place : places) {
    const ui::Node* text = picture.host().findText(place.text);
    ASSERT_NE(text, nullptr) << place.text << " is not shown";
    const base::Rect frame = text->frame();
    EXPECT_TRUE(frame.minY() >= place.band.minY() && frame.maxY() <= place.band.maxY())
        << place.text << " stands at " << frame.y() << "..." << frame.maxY() << ", outside its band "
        << place.band.y() << "..." << place.band.maxY();
    EXPECT_GT(testsupport::inkPixels(reference, place.band), 20) << place.text << " draws nothing";
    regions.push_back(place.band);
  }
  EXPECT_EQ(picture.host().findText(trails.title), nullptr) << "a tab of the other Space is shown";

  // The screen shows the same: the header and the rows, and the strip.
  regions.push_back(geometry.bottomBar());
  EXPECT_TRUE(showsInPanel(saved, regions, "SidebarOnDisplay-panel"));
}

TEST_F(SidebarOnDisplayTest, AClickOnATabRowMakesTheApplicationOpenThatTabInTheConnectedBrowser) {
  start();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(showsInPanel(saved, {geometry.todayRow(1, 0)}, "SidebarOnDisplay-before-click"));

  testsupport::Peer host((data / "bridge.sock").string());
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(json{{"type", "hello"},
                             {"browser", "Chromium"},
                             {"version", "120.0"},
                             {"profile", "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d"}}
                            .dump()));
  // The answer to the hello ends with the pause state: the connection is
  // bound to the sidebar's profile from then on.
  auto answered = [&] {
    while (std::optional<std::string> body = host.receive()) {
      if (json::parse(*body, nullptr, false).value("type", "") == "resume") return true;
    }
    return false;
  };
  ASSERT_TRUE(answered()) << testsupport::contentOf(log);

  click(geometry.todayRow(1, 0).center());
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
}

TEST_F(SidebarOnDisplayTest, AClickOnTheSecondSpacesStripItemShowsThatSpace) {
  start();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(showsInPanel(saved, {geometry.header()}, "SidebarOnDisplay-first-space"));

  click(geometry.stripItem(1, 2).center());
  if (HasFatalFailure()) return;

  // The header and the list now show "Weekend" with its own tabs...
  sidebar::SavedState switched = saved;
  switched.spaceIndex = 1;
  {
    testsupport::SidebarPicture picture(switched, {257, geometry.height});
    ASSERT_NE(picture.host().findText("Weekend"), nullptr);
    ASSERT_NE(picture.host().findText(trails.title), nullptr);
  }
  EXPECT_TRUE(showsInPanel(switched, {geometry.header(), geometry.todayRow(0, 0), geometry.todayRow(0, 1)},
                           "SidebarOnDisplay-second-space"));

  // ...and the application keeps it as the current Space.
  bool kept = testsupport::pollUntil(
      [&] {
        std::optional<sidebar::SavedState> now = savedNow();
        return now && now->spaceIndex == 1;
      },
      patience);
  EXPECT_TRUE(kept) << testsupport::contentOf(log);
}

}  // namespace
