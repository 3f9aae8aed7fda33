#pragma once

// The application delegate in process, on temporary folders, the in-memory
// window system and virtual time: what the controller's tests start from.
//
//   testsupport::AppHarness harness;
//   app::AppDelegate& app = harness.launch();
//   harness.loop.advance(0.5);
//
// The data folder, the preferences folder and the Arc folder are fresh
// temporary folders; the state key is "dev.key" (test mode). A second
// launch() after quit() starts a new delegate over the same folders with
// preferences read back from disk, as a second run of the program would.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/Log.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppInside.hpp"
#include "Support/MemorySecretStore.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"

namespace testsupport {

// A browser link that notes what the controller hands it, then does what the
// link does (or, for send(), answers as told).
class RecordingLink : public app::BrowserLink {
 public:
  // One operation handed to: send() with its command, toConnection() with
  // command and identity, launchBrowser() with command, identity and folder,
  // flushPending() with the identity.
  struct Handoff {
    enum class To { send, connection, launch, flushPending };
    To to = To::send;
    std::optional<sidebar::BridgeCommand> command;
    std::optional<std::string> profile;
    std::optional<std::string> folder;
  };

  using BrowserLink::BrowserLink;

  bool send(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state) override;
  void toConnection(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile) override;
  void launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                     const std::optional<std::string>& folder) override;
  void flushPending(const std::optional<std::string>& profile, const sidebar::SidebarState* state) override;

  // What was handed since the last take(), oldest first.
  std::vector<Handoff> take() { return std::exchange(handed, {}); }

  std::vector<Handoff> handed;
  // When set, send() answers this and sends nothing: a browser that takes
  // every command, or none.
  std::optional<bool> answer;
};

class AppHarness {
 public:
  struct Options {
    bool headless = true;
    std::optional<std::string> screens;               // SIDEBAR_SCREENS
    std::vector<platform::Screen> systemScreens = {platform::FakeWindowSystem::defaultScreen()};
    // Outside test mode the data folder is "Drennick" in a temporary
    // XDG_DATA_HOME and the key lives in `secrets`.
    bool testMode = true;
    // Where the running executable stands (the host is looked for beside it).
    std::optional<std::filesystem::path> executable;
    // Safari's scripting and process, when a test brings its own (a fake
    // Safari); otherwise the system's, where Safari is absent.
    app::ScriptRunner* scripts = nullptr;
    app::SafariApp* safariApp = nullptr;
    // How the rule repair reads the Arc files; the application's own when
    // unset.
    app::StateKeeper::ArcRulesReader readArcRules;
    // How the browsers' profiles are read, on the work pool; when unset,
    // the application's own reading, run at once with its result on the
    // loop's next turn.
    app::BrowserEvents::Reader readBrowsers;
  };

  // 1 March 2026, 12:00 UTC: where virtual time starts.
  static base::Date start();

  AppHarness();
  explicit AppHarness(Options options);
  ~AppHarness();

  std::filesystem::path data() const {
    return options.testMode ? root / "data" : root / "xdg-data" / "Drennick";
  }
  std::filesystem::path config() const { return root / "config"; }
  std::filesystem::path arc() const { return root / "arc"; }

  // Makes the delegate and runs the launch sequence and the first loop turn;
  // `link` starts recording after it.
  app::AppDelegate& launch();
  // Quits the running delegate (as the Quit command does) and drops it.
  void quit();

  // The store over the data folder with the test key, for reading and
  // writing saved states as the application does.
  sidebar::Store store() const;
  std::optional<sidebar::SavedState> saved() const;
  void writeSaved(const sidebar::SavedState& state) const;
  // The raw bytes of state.bin ("" when missing): a fresh nonce on every
  // save, so a change of bytes means a save.
  std::string stateBytes() const;

  // Preferences as the next launch reads them.
  base::Defaults& defaults() { return *defaults_; }

  TempFolder root;
  // The key store outside test mode.
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  Options options;
  base::ManualRunLoop loop{start()};
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  std::unique_ptr<app::AppDelegate> app;
  // The running delegate's link to the browsers.
  RecordingLink* link = nullptr;

 private:
  std::unique_ptr<base::Defaults> defaults_;
  std::unique_ptr<app::ScriptRunner> scripts_;
  std::unique_ptr<app::SafariApp> safariApp_;
};

// Collects log lines while alive.
struct LogLines {
  std::vector<std::string> lines;
  base::ScopedLogCapture capture{[this](std::string_view line) { lines.emplace_back(line); }};
  int count(std::string_view prefix) const;
};

// A saved state of one Space per entry (title, profile) with the given tabs
// in the first Space's today list.
sidebar::SavedState stateWithSpaces(const std::vector<std::pair<std::string, std::string>>& spaces,
                                    const std::vector<std::string>& todayTabs = {});

}  // namespace testsupport
