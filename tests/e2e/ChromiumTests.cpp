// The whole path with a real browser: Debian's Chromium (headless) runs the
// test extension, which reaches the built host through native messaging; the
// host connects to a bridge server running inside this test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

extern char** environ;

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

// Chromium in a process group of its own, so that it and every helper
// process it starts are ended together, by its process id.
class Browser {
 public:
  Browser(const std::vector<std::string>& arguments,
          const std::vector<std::pair<std::string, std::string>>& environment, const fs::path& log) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    for (auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv(arguments);
    std::vector<char*> args;
    for (auto& argument : argv) args.push_back(argument.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }

  ~Browser() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    int status;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid_, SIGKILL);  // helpers that outlived the browser itself
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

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
    fs::create_directories(userData / "NativeMessagingHosts");
    std::ofstream(userData / "NativeMessagingHosts" / "dev.drennick.bridge.json")
        << R"({"name":"dev.drennick.bridge","description":"Quorvel bridge","type":"stdio",)"
        << R"("path":")" << TAVELIN_PATH << R"(","allowed_origins":["chrome-extension://)"
        << TEST_EXTENSION_ID << R"(/"]})";
  }

  void TearDown() override {
    server.reset();
    if (!folder.empty()) fs::remove_all(folder);
  }

  void startServer() {
    server = std::make_unique<sidebar::BridgeServer>(
        loop, (data / "bridge.sock").string(),
        [this](sidebar::BridgeServer::Event event, std::optional<std::string> profile) {
          events.push_back({std::move(event), std::move(profile)});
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

  std::unique_ptr<Browser> startBrowser() {
    return std::make_unique<Browser>(
        std::vector<std::string>{
            chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--no-default-browser-check", "--user-data-dir=" + userData.string(),
            "--load-extension=" TEST_EXTENSION_DIR,
            "--disable-features=DisableLoadExtensionCommandLineSwitch",
            "--screen-info={0,0 1600x1000}", "about:blank"},
        std::vector<std::pair<std::string, std::string>>{{"SIDEBAR_DATA_DIR", data.string()}},
        folder / "chromium.log");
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
      if constexpr (requires { payload->key; }) return key.empty() || payload->key == key;
      return true;
    };
  }

  std::string browserLog() { return readWhole(folder / "chromium.log"); }
};

TEST_F(ChromiumTest, TheExtensionReachesTheServerThroughTheHostAndBack) {
  startServer();
  auto browser = startBrowser();
  ASSERT_GT(browser->pid(), 0);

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

}  // namespace
