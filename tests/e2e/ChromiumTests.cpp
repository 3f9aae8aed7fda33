// The whole path with a real browser: Debian's Chromium (headless) runs the
// test extension, which reaches the built host through native messaging; the
// host connects to a bridge server running inside this test, or to the
// built application.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Base/RunLoop.hpp"
#include "SidebarCore/BridgeServer.hpp"
#include "SidebarCore/ChromeProfileMap.hpp"
#include "AppRun.hpp"
#include "Base/Defaults.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"
#include "Support/ChildProcess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* chromium = "/usr/lib/chromium/chromium";
constexpr auto patience = 60s;

std::string readWhole(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A user-data folder from which Chromium finds the built host for the test
// extension: Chromium started with --user-data-dir reads native-messaging
// manifests from its NativeMessagingHosts folder only.
void prepareUserData(const fs::path& userData) {
  fs::create_directories(userData / "NativeMessagingHosts");
  std::ofstream(userData / "NativeMessagingHosts" / "dev.drennick.bridge.json")
      << R"({"name":"dev.drennick.bridge","description":"Quorvel bridge","type":"stdio",)"
      << R"("path":")" << TAVELIN_PATH << R"(","allowed_origins":["chrome-extension://)"
      << TEST_EXTENSION_ID << R"(/"]})";
}

// Chromium, headless, with the test extension, as the application would
// start it: SIDEBAR_DATA_DIR in its environment, so that the host finds the
// application's socket. In a process group of its own, so that it and every
// helper process it starts are ended together, by its process id.
std::unique_ptr<testsupport::ChildProcess> startChromium(const fs::path& userData, const fs::path& data,
                                                         const fs::path& log) {
  return std::make_unique<testsupport::ChildProcess>(testsupport::ChildProcess::Options{
      .arguments = {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--no-default-browser-check", "--user-data-dir=" + userData.string(),
                    "--load-extension=" TEST_EXTENSION_DIR,
                    "--disable-features=DisableLoadExtensionCommandLineSwitch",
                    "--screen-info={0,0 1600x1000}", "about:blank"},
      .environment = testsupport::environmentWith({{"SIDEBAR_DATA_DIR", data.string()}}),
      .log = log,
      .bothOutputs = true,
      .ownGroup = true,
  });
}

class ChromiumTest : public ::testing::Test {
 protected:
  struct Delivered {
    std::optional<sidebar::BridgeEvent> event;  // none for a dropped connection
    std::optional<std::string> profile;
  };
  using Match = std::function<bool(const sidebar::BridgeEvent&)>;

  fs::path folder;  // short: it holds the socket
  fs::path data;
  fs::path userData;
  base::ManualRunLoop loop;
  std::vector<Delivered> events;
  std::unique_ptr<sidebar::BridgeServer> server;

  void SetUp() override {
    if (!fs::exists(chromium)) GTEST_SKIP() << "Chromium is not installed";
    char pattern[] = "/tmp/e2XXXXXX";
    folder = ::mkdtemp(pattern);
    data = folder / "d";
    userData = folder / "u";
    fs::create_directories(data);
    prepareUserData(userData);
  }

  void TearDown() override {
    server.reset();
    if (!folder.empty()) fs::remove_all(folder);
  }

  void startServer() {
    server = std::make_unique<sidebar::BridgeServer>(
        loop, (data / "bridge.sock").string(),
        [this](sidebar::BridgeServer::Event event, std::optional<sidebar::ProfileIdentity> profile) {
          events.push_back({std::move(event), sidebar::textOf(profile)});
        });
    server->onDrop = [this](std::optional<std::string> profile) {
      events.push_back({std::nullopt, std::move(profile)});
    };
    ASSERT_TRUE(server->start().ok());
  }

  std::string history() const {
    std::string text;
    for (const auto& event : events)
      text += std::string(event.event ? "event " + std::to_string(event.event->event.index())
                                      : "dropped") +
              " @" + event.profile.value_or("-") + "\n";
    return text;
  }

  std::unique_ptr<testsupport::ChildProcess> startBrowser() {
    return startChromium(userData, data, folder / "chromium.log");
  }

  // The first event from `from` on whose text `match` holds, waiting for it.
  std::optional<Delivered> waitFor(const Match& match, std::size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      loop.runPending();
      for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].event && match(*events[i].event)) return events[i];
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  // An event of case T whose key is `key` (any, for cases without one).
  template <class T>
  static Match is(std::string key = {}) {
    return [key](const sidebar::BridgeEvent& event) {
      const T* payload = event.as<T>();
      if (payload == nullptr) return false;
      if constexpr (requires { payload->key; }) return key.empty() || payload->key.text() == key;
      return true;
    };
  }

  std::string browserLog() { return readWhole(folder / "chromium.log"); }
};

TEST_F(ChromiumTest, TheExtensionReachesTheServerThroughTheHostAndBack) {
  startServer();
  auto browser = startBrowser();
  ASSERT_TRUE(browser->started());

  auto hello = waitFor(is<sidebar::BridgeEvent::Hello>());
  ASSERT_TRUE(hello.has_value()) << browserLog();
  ASSERT_TRUE(hello->profile.has_value()) << history();
  EXPECT_TRUE(hello->event->as<sidebar::BridgeEvent::Hello>()->browser.starts_with("Chromium "));
  std::string profile = *hello->profile;

  // The identity is the one the extension keeps in its storage.
  std::optional<sidebar::ChromeProfileMap::FolderMap> map;
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    map = sidebar::ChromeProfileMap::scan(userData, {"Default"}, {TEST_EXTENSION_ID});
    if (map->contains(profile)) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(map->count(profile), 1u);
  if (map->contains(profile)) {
    EXPECT_EQ(map->at(profile), "Default");
  }

  EXPECT_TRUE(server->send(sidebar::BridgeCommand{sidebar::BridgeCommand::Ping{}}, profile))
      << history() << browserLog();

  std::size_t before = events.size();
  const base::Rect bounds{120, 80, 640, 480};
  ASSERT_TRUE(server->send(
      sidebar::BridgeCommand{sidebar::BridgeCommand::Open{
          "page-1", "data:text/html,<title>E2E</title>", bounds}},
      profile));
  using sidebar::BridgeEvent;
  EXPECT_TRUE(waitFor(is<BridgeEvent::Live>("page-1"), before)) << history() << browserLog();
  EXPECT_TRUE(waitFor(is<BridgeEvent::Focused>("page-1"), before));
  auto updated = waitFor(is<BridgeEvent::Updated>("page-1"), before);
  ASSERT_TRUE(updated.has_value());
  EXPECT_EQ(updated->event->as<BridgeEvent::Updated>()->url, "data:text/html,<title>E2E</title>");
  auto moved = waitFor(is<BridgeEvent::Moved>("page-1"), before);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->event->as<BridgeEvent::Moved>()->bounds, bounds) << "exactly where asked";
  EXPECT_EQ(moved->profile, profile);

  // The application goes away: the host tells the extension, and reconnects
  // when it is back.
  server.reset();
  before = events.size();
  startServer();
  auto again = waitFor(is<sidebar::BridgeEvent::Hello>(), before);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->profile, profile);
  EXPECT_TRUE(waitFor(
      [](const sidebar::BridgeEvent& event) {
        auto error = event.as<sidebar::BridgeEvent::Error>();
        return error != nullptr && error->message == "reconnected after app-gone";
      },
      before))
      << "the host told the extension that the application had gone";
}


// The application itself, headless, with Chromium started beside it as the
// application would start it.
TEST(AppWithChromiumTest, TheSelectedTabOpensInChromiumBesideThePanelAndTakesThePagesTitle) {
  if (!fs::exists(chromium)) GTEST_SKIP() << "Chromium is not installed";
  if (!fs::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
  const std::string tabId = "0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E5F";
  const std::string page = "data:text/html,<title>Quorvel end to end</title><p>hello";
  e2e::AppRun app;
  app.save(e2e::homeWithTab(tabId, "Saved title", page));
  app.start();
  ASSERT_TRUE(app.listening()) << app.logText();

  testsupport::TempFolder browserFolder;
  prepareUserData(browserFolder / "u");
  auto browser = startChromium(browserFolder / "u", app.data(), browserFolder / "chromium.log");
  ASSERT_TRUE(browser->started());

  // The extension says hello and reports its startup; the application opens
  // the selected tab, and Chromium's reports of it come back into the
  // sidebar, which saves them half a second later.
  bool reported = testsupport::waitUntil([&] { return app.savedTitle(tabId) == "Quorvel end to end"; }, {}, patience);
  EXPECT_TRUE(reported) << "title: " << app.savedTitle(tabId) << "\n"
                        << app.logText() << readWhole(browserFolder / "chromium.log");

  std::optional<int> status = app.terminate();
  ASSERT_TRUE(status) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  std::optional<sidebar::SavedState> saved = app.saved();
  ASSERT_TRUE(saved);
  const sidebar::Node* tab = e2e::findTab(*saved, tabId);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->title, "Quorvel end to end");
  EXPECT_EQ(tab->url, page);
  EXPECT_EQ(saved->selectedTab, tabId);
  // The connection bound the sidebar's Chrome profile to the extension's identity.
  ASSERT_TRUE(saved->layout.profiles);
  EXPECT_TRUE(saved->layout.profiles->front().extensionID.has_value());

  // The sidebar did not chase the browser window: Chromium reported it where
  // the application placed it, beside the panel, so the window's page frame
  // is still the screen's page area and the page is the window's.
  base::Defaults preferences("dev.drennick.quorvel", app.config());
  std::optional<std::string> arrangement = preferences.dataValue("sidebarWindows");
  ASSERT_TRUE(arrangement);
  base::Result<app::SavedSidebars> windows = app::SavedSidebars::decode(*arrangement);
  ASSERT_TRUE(windows.ok()) << windows.message();
  ASSERT_EQ(windows.value().windows.size(), 1u);
  EXPECT_EQ(windows.value().windows[0].frame, (base::Rect{261, 0, 1339, 975}));
  EXPECT_EQ(windows.value().windows[0].pages, std::vector<std::string>{tabId});
}

}  // namespace
