// The settings window of the running application on a real display (the
// Xvfb and openbox of scripts/with-x11): Ctrl+, in the sidebar opens it on
// General, and a host typed into a new link-routing rule with the real
// keyboard (xdotool) keeps every blank and comma where it was typed. Where
// to click is read from the settings' own view laid out with the same
// fonts. Every wait polls with a bound; the application is ended by its
// process id.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvel/Settings/SettingsModel.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::SettingsWindow;

constexpr auto patience = 30s;

sidebar::SavedState oneSpace() {
  sidebar::SavedState saved;
  saved.layout.spaces = {sidebar::Space{.id = "2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", .title = "Work", .profile = "Default"}};
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return saved;
}

class SettingsOnDisplayTest : public ::testing::Test {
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

  void TearDown() override {
    if (app && app->running()) {
      app->signal(SIGTERM);
      (void)app->waitForExit(patience);
    }
  }

  sidebar::Store store() const { return sidebar::Store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key")); }

  std::optional<sidebar::SavedState> savedNow() const {
    auto loaded = store().load();
    if (!loaded.ok() || !loaded.value()) return std::nullopt;
    return *loaded.value();
  }

  // Starts the application and waits (bounded) for its panel.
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
            if (seen.viewable && seen.x == 0 && seen.width == 257) {
              panel = seen;
              return true;
            }
          }
          return false;
        },
        patience);
    ASSERT_TRUE(app->running()) << testsupport::contentOf(log);
    ASSERT_TRUE(shown && panel.width == 257) << "no panel";
  }

  // Waits (bounded) for the settings window: the application's window of
  // the settings' size, once it is the active window and the window manager
  // has stopped moving it (it may pass through other places on its way).
  std::optional<Window> settingsWindow() {
    std::optional<Window> found;
    std::optional<testsupport::WindowGeometry> before;
    int stillFor = 0;  // polls, 20 ms apart
    bool settled = testsupport::pollUntil(
        [&] {
          found.reset();
          for (Window window : look.shownBy(app->pid())) {
            testsupport::WindowGeometry seen = look.geometry(window);
            if (seen.width == SettingsWindow::width && seen.height == SettingsWindow::height) found = window;
          }
          if (!found || look.activeWindow() != *found) return false;
          const testsupport::WindowGeometry now = look.geometry(*found);
          stillFor = before && before->x == now.x && before->y == now.y ? stillFor + 1 : 0;
          before = now;
          return stillFor >= 10;
        },
        patience);
    if (!settled) return std::nullopt;
    return found;
  }

  bool xdotool(const std::vector<std::string>& arguments) { return testsupport::xdotool(arguments, root / "xdotool.log"); }
  bool click(int x, int y) { return testsupport::clickAt(x, y, root / "xdotool.log"); }

  // Where a labelled control of the settings stands in the window, as the
  // view lays it out with the system font.
  base::Point placeOf(app::SettingsModel& model, const std::string& label) {
    ui::TestHost host(SettingsWindow::Content{&model}, {SettingsWindow::width, SettingsWindow::height},
                      {.text = &text});
    const ui::Node* node = host.findLabel(label);
    EXPECT_NE(node, nullptr) << label;
    return node ? node->frame().center() : base::Point{};
  }

  testsupport::DisplayLook look;
  testsupport::TempFolder root;
  fs::path data = root / "data";
  fs::path config = root / "config";
  fs::path log = root / "stderr.log";
  sidebar::SavedState saved = oneSpace();
  testsupport::WindowGeometry panel;
  std::unique_ptr<testsupport::AppProcess> app;
  ui::PangoTextEngine text;
};

TEST_F(SettingsOnDisplayTest, CtrlCommaOpensTheSettingsOnGeneralAndTypedHostsKeepTheirBlanksAndCommas) {
  start();
  if (HasFatalFailure()) return;

  // A click into an empty part of the panel makes it the key window; then
  // the settings key.
  ASSERT_TRUE(click(panel.x + 128, panel.y + panel.height / 2)) << testsupport::contentOf(root / "xdotool.log");
  ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+comma"})) << testsupport::contentOf(root / "xdotool.log");
  std::optional<Window> window = settingsWindow();
  ASSERT_TRUE(window) << "no settings window\n" << testsupport::contentOf(log);
  EXPECT_EQ(look.title(*window), "General");
  const testsupport::WindowGeometry at = look.geometry(*window);

  // The same state as the application's, to lay the window out as it does.
  auto state = std::make_shared<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(saved.layout));
  app::SettingsModel model(app::SettingsServices{});
  model.setState(state);

  auto press = [&](const std::string& label) {
    const base::Point point = placeOf(model, label);
    return click(at.x + static_cast<int>(point.x), at.y + static_cast<int>(point.y));
  };
  ASSERT_TRUE(press("tab: Links"));
  const bool switched = testsupport::pollUntil([&] { return look.title(*window) == "Links"; }, 5s);
  if (!switched) {
    // What the screen showed, for the person reading the failure.
    const testsupport::WindowGeometry screen = look.root();
    (void)look.screenshot(0, 0, screen.width, screen.height)
        .writePng(std::string(QUORVEL_BINARY_DIR) + "/SettingsOnDisplay-no-tab-switch.png");
  }
  ASSERT_TRUE(switched) << "title " << look.title(*window) << ", window at " << at << ", clicked at "
                        << placeOf(model, "tab: Links") << "\n"
                        << testsupport::contentOf(log);
  model.setTab(SettingsWindow::Tab::links);
  ASSERT_TRUE(press("Air Traffic Control\u2026"));
  model.setShowATC(true);
  ASSERT_TRUE(press("New Route"));
  // The new rule's card, as the application now shows it.
  state->setRules({sidebar::RoutingRule{.hosts = {""}, .toSpace = true, .spaceID = saved.layout.spaces[0].id}});
  ASSERT_TRUE(press("Hosts 0"));

  // Blanks inside a host, blanks around commas and a trailing comma: the
  // field keeps them all while it is typed in, so what is stored is the
  // typed text split at its commas and trimmed.
  const std::string typed = "mail google.com ,  docs,";
  ASSERT_TRUE(xdotool({"type", "--delay", "30", typed})) << testsupport::contentOf(root / "xdotool.log");

  const std::vector<std::string> expected{"mail google.com", "docs", ""};
  std::optional<sidebar::SavedState> last;
  bool stored = testsupport::pollUntil(
      [&] {
        last = savedNow();
        return last && last->layout.rules.size() == 1 && last->layout.rules[0].hosts == expected;
      },
      patience);
  ASSERT_TRUE(stored) << "rules stored: " << (last ? last->layout.rules.size() : 0) << "\n"
                      << testsupport::contentOf(log);
  EXPECT_EQ(last->layout.rules[0].spaceID, saved.layout.spaces[0].id);
  EXPECT_EQ(last->layout.rules[0].exact, std::nullopt);
}

}  // namespace
