#pragma once

// One run of the built application, headless in test mode, over folders of
// its own: a data folder holding a saved state sealed with a test key
// ("dev.key"), an empty Chrome folder, its own preferences and a single
// 1600 x 1000 test screen. Chrome is never really started by it (the
// browser it would launch is /bin/true). Every wait is bounded; the process
// is ended by its id.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Base/Geometry.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/AppProcess.hpp"
#include "Support/TempFolder.hpp"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const fs::path application = testsupport::builtApplication();

// The test screen: 1600 x 1000 points; its visible part loses the 25-point
// menu bar at the top. The page area beside the 257-point sidebar and its
// 4-point gap, as a browser measures it (from the top left):
inline constexpr const char* screenList = "1:0,0,1600,1000";
inline const base::Rect pageBounds{261, 25, 1339, 975};

// A Space "Home" of the "Default" Chrome profile holding one selected Today tab.
inline sidebar::SavedState homeWithTab(const std::string& tabId, const std::string& title, const std::string& url) {
  sidebar::SavedState saved;
  sidebar::Space home{.id = "5D1C1A2B-0000-4000-8000-000000000001", .title = "Home", .profile = "Default"};
  home.today.push_back(sidebar::Node{.id = tabId, .kind = sidebar::Node::Kind::tab, .title = title, .url = url});
  saved.layout.spaces.push_back(std::move(home));
  saved.layout.profiles = std::vector<sidebar::Profile>{
      sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  saved.selectedTab = tabId;
  return saved;
}

// The first tab anywhere in the layout with that id.
inline const sidebar::Node* findTab(const sidebar::SavedState& saved, const std::string& id) {
  for (const sidebar::Space& space : saved.layout.spaces) {
    for (const auto* list : {&space.pinned, &space.today}) {
      for (const sidebar::Node& node : *list) {
        if (node.id == id) return &node;
        for (const sidebar::Node& child : node.children) {
          if (child.id == id) return &child;
        }
      }
    }
  }
  return nullptr;
}

class AppRun {
 public:
  AppRun() { fs::create_directories(config_); }

  const fs::path& data() const { return data_; }
  fs::path socket() const { return data_ / "bridge.sock"; }
  const fs::path& log() const { return log_; }
  const fs::path& config() const { return config_; }
  std::string logText() const { return testsupport::contentOf(log_); }

  sidebar::Store store() const { return sidebar::Store(data_, std::make_shared<sidebar::FileKeys>(data_ / "dev.key")); }

  // Seals `saved` into the data folder with a new test key.
  void save(const sidebar::SavedState& saved) {
    fs::create_directories(data_);
    fs::permissions(data_, fs::perms::owner_all, fs::perm_options::replace);
    base::Status written = store().save(saved, base::Date{});
    ASSERT_TRUE(written.ok()) << written.message();
  }

  // Starts the application with these variables besides ours.
  void start(testsupport::AppProcess::Variables more = {}) {
    process_ = std::make_unique<testsupport::AppProcess>(variables(std::move(more)), log_);
  }

  // Another process of the application on the same folders, logging to `log`.
  std::unique_ptr<testsupport::AppProcess> startAnother(const fs::path& log) const {
    return std::make_unique<testsupport::AppProcess>(variables({}), log);
  }

  testsupport::AppProcess::Variables variables(testsupport::AppProcess::Variables more) const {
    testsupport::AppProcess::Variables variables{
        {"SIDEBAR_DATA_DIR", data_.string()},
        {"SIDEBAR_HEADLESS", "1"},
        {"SIDEBAR_SCREENS", screenList},
        {"SIDEBAR_CHROME_DIR", (root_ / "chrome").string()},
        {"SIDEBAR_IMPORT_DIR", (root_ / "arc").string()},
        {"SIDEBAR_BROWSER_APP", "/bin/true"},
        {"XDG_CONFIG_HOME", config_.string()},
        {"HOME", root_.path().string()},
    };
    for (auto& variable : more) variables.push_back(std::move(variable));
    return variables;
  }

  testsupport::AppProcess& process() { return *process_; }
  bool running() { return process_ && process_->running(); }

  // Waits (bounded) until the application listens on its socket.
  bool listening(std::chrono::milliseconds timeout = 30s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!running()) return false;
      if (testsupport::acceptsConnections(socket())) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Ends the application with SIGTERM; its wait status, or nothing when it
  // did not end in time.
  std::optional<int> terminate() {
    if (!process_) return std::nullopt;
    process_->signal(SIGTERM);
    return process_->waitForExit(30s);
  }

  // The title of the saved tab with that id, as saved now; empty when there
  // is none (or the state cannot be read yet).
  std::string savedTitle(const std::string& id) const {
    auto loaded = store().load();
    if (!loaded.ok() || !loaded.value()) return {};
    const sidebar::Node* tab = findTab(*loaded.value(), id);
    return tab ? tab->title : std::string();
  }

  // The saved state, read back with the test key.
  std::optional<sidebar::SavedState> saved() const {
    auto loaded = store().load();
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.message());
    if (!loaded.ok() || !loaded.value()) return std::nullopt;
    return *loaded.value();
  }

 private:
  testsupport::TempFolder root_;
  fs::path data_ = root_ / "data";
  fs::path config_ = root_ / "config";
  fs::path log_ = root_ / "stderr.log";
  std::unique_ptr<testsupport::AppProcess> process_;
};

// The next frame's JSON from `peer` whose "type" is not "ping" when
// `skipPings`; nothing at end of stream or when time is up.
inline std::optional<nlohmann::json> nextCommand(testsupport::Peer& peer, bool skipPings = false,
                                                 testsupport::Duration timeout = testsupport::patience) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left = std::chrono::duration_cast<testsupport::Duration>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<std::string> body = peer.receive(left);
    if (!body) return std::nullopt;
    nlohmann::json json = nlohmann::json::parse(*body, nullptr, false);
    if (json.is_discarded()) return json;
    if (skipPings && json.value("type", "") == "ping") continue;
    return json;
  }
}

// The first command of that type (others are passed over).
inline std::optional<nlohmann::json> commandOfType(testsupport::Peer& peer, const std::string& type,
                                                   testsupport::Duration timeout = testsupport::patience) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left = std::chrono::duration_cast<testsupport::Duration>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<nlohmann::json> json = nextCommand(peer, false, left);
    if (!json) return std::nullopt;
    if (json->is_object() && json->value("type", "") == type) return json;
  }
}

inline nlohmann::json boundsJson(const base::Rect& rect) {
  return {{"left", rect.x()}, {"top", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

}  // namespace e2e
