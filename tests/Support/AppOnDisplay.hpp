#pragma once

// The built application on the test's X display (the Xvfb and openbox of
// scripts/with-x11), in test mode on folders of the test's own, by default
// as a user who has been through the welcome flow: the fixture every test
// that starts the application on a display derives from. It seals a saved
// state into the data folder, starts the application, waits for its sidebar
// panel, says hello as a browser's host on the bridge socket, drives the
// real pointer and keyboard, and reads back what the application saved.
// Every wait polls with a bound; the application is ended by its process id
// (AppProcess), before the folders are removed.
//
//   class LibraryOnDisplayTest : public testsupport::AppOnDisplayTest {};
//   TEST_F(LibraryOnDisplayTest, ...) {
//     start(sample::work({sample::report}));
//     if (HasFatalFailure()) return;
//     ASSERT_TRUE(click(24, panelFrame.height - 25)) << xdotoolLog();
//   }

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Geometry.hpp"
#include "Platform/X11/Xlib.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/DisplayLook.hpp"
#include "Support/TempFolder.hpp"

namespace testsupport {

// Layouts the tests start the application over: Spaces of the one Chrome
// profile "Default", with these pages.
namespace sample {

struct Tab {
  const char* id;
  const char* title;
  const char* url;
};

inline constexpr Tab calendar{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F01", "Team calendar",
                              "https://calendar.example.org/team"};
inline constexpr Tab report{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F02", "Quarterly report", "https://docs.example.org/q3"};
inline constexpr Tab review{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F03", "Design review notes",
                            "https://notes.example.com/review"};
inline constexpr Tab trails{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F04", "Trail maps", "https://maps.example.net/trails"};
inline constexpr Tab bread{"6E1F0A52-1C3B-4D2A-8E41-0B7C5D9A3F05", "Sourdough recipes",
                           "https://food.example.com/bread"};

inline sidebar::Node node(const Tab& tab) {
  return sidebar::Node{.id = tab.id, .kind = sidebar::Node::Kind::tab, .title = tab.title, .url = tab.url};
}

inline sidebar::Space space(const char* id, const char* title, const std::vector<Tab>& today) {
  sidebar::Space space{.id = id, .title = title, .profile = "Default"};
  for (const Tab& tab : today) space.today.push_back(node(tab));
  return space;
}

inline sidebar::SavedState layout(std::vector<sidebar::Space> spaces) {
  sidebar::SavedState saved;
  saved.layout.spaces = std::move(spaces);
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return saved;
}

// One Space, "Work", with these Today tabs.
inline sidebar::SavedState work(const std::vector<Tab>& today) {
  return layout({space("2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", "Work", today)});
}

// "Work" (current) with `calendar` pinned and `report` and `review` in
// Today; "Weekend" with `trails` and `bread`.
inline sidebar::SavedState workAndWeekend() {
  sidebar::Space work = space("2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C61", "Work", {report, review});
  work.pinned = {node(calendar)};
  return layout({work, space("2B7D4C10-5A6E-4F3B-9C2D-1E0F3A4B5C62", "Weekend", {trails, bread})});
}

}  // namespace sample

class AppOnDisplayTest : public ::testing::Test {
 protected:
  // What the preferences say of the welcome flow when the application
  // starts: finished (the default: a first start would open the welcome
  // window, which takes the keyboard from the sidebar), or nothing (a first
  // start opens the welcome window, a start over a saved sidebar the What's
  // New card). A test sets it in its constructor.
  enum class Welcome { finished, unsaid };
  Welcome welcome = Welcome::finished;

  // The sidebar panel's width on screen.
  static constexpr int panelWidth = 257;
  // The profile identity the stand-in host says hello with.
  static constexpr const char* hostProfile = "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d";

  void SetUp() override {
    if (!std::filesystem::exists(builtApplication())) {
      GTEST_SKIP() << "the application is not built: " << builtApplication();
    }
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-x11";
    ASSERT_TRUE(look.connected()) << "no connection to the display";
    std::filesystem::create_directories(config);
    if (welcome == Welcome::finished) finishOnboarding(config);
  }

  // Seals `state` into the data folder with the test key, as the
  // application's own store would have saved it.
  void save(const sidebar::SavedState& state) {
    std::filesystem::create_directories(data);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    base::Status written = store().save(state, base::Date{});
    ASSERT_TRUE(written.ok()) << written.message();
  }

  sidebar::Store store() const { return sidebar::Store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key")); }

  // The saved state as the application last wrote it; none when it cannot
  // be read (yet).
  std::optional<sidebar::SavedState> savedNow() const {
    auto loaded = store().load();
    if (!loaded.ok() || !loaded.value()) return std::nullopt;
    return *loaded.value();
  }

  // Starts the application on the display, without waiting for anything.
  // The browser it would launch is /bin/true.
  void launch() {
    app = std::make_unique<AppProcess>(testModeVariables(root.path(), data, config), log, AppProcess::Display::kept);
    ASSERT_TRUE(app->started()) << "cannot start " << builtApplication();
  }

  // Starts the application and waits (bounded) for its sidebar panel to be
  // shown at the left edge of the screen (x 0, y 0), `panelWidth` wide:
  // then `panel` is its window and `panelFrame` where it stands.
  void start() {
    launch();
    if (HasFatalFailure()) return;
    waitForPanel([](const WindowGeometry& seen) { return seen.x == 0 && seen.y == 0; }, "at the left edge");
  }

  // Waits (bounded) for a viewable window of the application, `panelWidth`
  // wide, that `where` accepts: then `panel` is that window and `panelFrame`
  // where it stands. `where` names the place in the failure message.
  void waitForPanel(const std::function<bool(const WindowGeometry&)>& accepts, const std::string& where) {
    bool shown = pollUntil(
        [&] {
          if (!app->running()) return true;
          for (Window window : look.shownBy(app->pid())) {
            WindowGeometry seen = look.geometry(window);
            if (seen.viewable && seen.width == panelWidth && accepts(seen)) {
              panel = window;
              panelFrame = seen;
              return true;
            }
          }
          return false;
        },
        patience);
    ASSERT_TRUE(app->running()) << "the application ended\n" << logText();
    ASSERT_TRUE(shown && panel != 0) << "no panel " << where << "\n" << logText();
  }

  // The same over `state`, saved first.
  void start(const sidebar::SavedState& state) {
    save(state);
    if (HasFatalFailure()) return;
    start();
  }

  // Ends the application with SIGTERM; its wait status, or nothing when it
  // did not end in time.
  std::optional<int> terminate() {
    if (!app) return std::nullopt;
    app->signal(SIGTERM);
    return app->waitForExit(patience);
  }

  // Connects a stand-in for a browser's host to the bridge socket as soon as
  // the application listens there (bounded) and says hello; the pause state the
  // application answers with ("pause" or "resume"), which ends its answer.
  // None when it does not answer.
  std::optional<std::string> helloFromBrowser() {
    // Tried until a connection is made, so that the application never sees
    // a connection other than the host's own.
    const std::string socket = (data / "bridge.sock").string();
    pollUntil(
        [&] {
          host = std::make_unique<Peer>(socket);
          return host->connected() || !app || !app->running();
        },
        patience);
    if (!host->connected()) return std::nullopt;
    const nlohmann::json hello{{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", hostProfile}};
    if (!host->send(hello.dump())) return std::nullopt;
    std::optional<nlohmann::json> state = nextCommandFor(std::nullopt, [](const nlohmann::json& command) {
      const std::string type = command.value("type", "");
      return type == "pause" || type == "resume";
    });
    if (!state) return std::nullopt;
    return state->value("type", "");
  }

  // The type of the next command the host hears other than a ping; none
  // when nothing comes within `wait` (by default `patience`).
  std::optional<std::string> nextFromBrowser(std::optional<std::chrono::milliseconds> wait = std::nullopt) {
    std::optional<nlohmann::json> command = nextCommandFor(wait, [](const nlohmann::json&) { return true; });
    if (!command) return std::nullopt;
    return command->value("type", "");
  }

  // The next command of that type the host hears (others are passed over);
  // none within `wait` (by default `patience`).
  std::optional<nlohmann::json> commandOfType(const std::string& type,
                                              std::optional<std::chrono::milliseconds> wait = std::nullopt) {
    return nextCommandFor(wait, [&](const nlohmann::json& command) { return command.value("type", "") == type; });
  }

  // xdotool on the display (its output goes to `xdotoolLog()`); whether it
  // ran and succeeded.
  bool xdotool(const std::vector<std::string>& arguments) const {
    return testsupport::xdotool(arguments, root / "xdotool.log");
  }
  // A real click of the left button at a point of the root window.
  bool click(int x, int y) const { return clickAt(x, y, root / "xdotool.log"); }
  bool click(base::Point point) const { return click(static_cast<int>(point.x), static_cast<int>(point.y)); }
  std::string xdotoolLog() const { return contentOf(root / "xdotool.log"); }

  // What the application wrote to standard error.
  std::string logText() const { return contentOf(log); }

  // How long a wait on the application may take on a busy machine; a passing
  // test never waits it out.
  std::chrono::milliseconds patience = std::chrono::seconds(30);

  DisplayLook look;
  TempFolder root;
  std::filesystem::path data = root / "data";
  std::filesystem::path config = root / "config";
  std::filesystem::path log = root / "stderr.log";
  // Declared after the folders, so that it ends before they are removed.
  std::unique_ptr<AppProcess> app;
  Window panel = 0;
  WindowGeometry panelFrame;
  // The stand-in host, once `helloFromBrowser` made it.
  std::unique_ptr<Peer> host;

 private:
  // The next command the host hears, pings aside, that `wanted` takes.
  std::optional<nlohmann::json> nextCommandFor(std::optional<std::chrono::milliseconds> wait,
                                               const std::function<bool(const nlohmann::json&)>& wanted) {
    if (!host) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + wait.value_or(patience);
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      std::optional<std::string> body = host->receive(left);
      if (!body) return std::nullopt;
      nlohmann::json command = nlohmann::json::parse(*body, nullptr, false);
      if (!command.is_object() || command.value("type", "") == "ping") continue;
      if (wanted(command)) return command;
    }
  }
};

}  // namespace testsupport
