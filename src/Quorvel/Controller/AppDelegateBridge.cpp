// The browser connections: the Safari driver's events and the socket server
// that each Chrome profile's host connects to, the ping that keeps the hosts
// alive, what happens when one drops, Chrome's profile folders, the pending
// link of a sidebar profile to a Chrome folder, and the status file.

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

namespace {

constexpr std::string_view socketName = "bridge.sock";
constexpr std::string_view statusName = "status.txt";

}  // namespace

SafariDriver& AppDelegate::safari() {
  if (!safari_) {
    safari_ = std::make_unique<SafariDriver>(loop_, scripts_, safariApp_, folder(),
                                             SafariDriver::Mode::fromEnvironment(testing()));
  }
  return *safari_;
}

void AppDelegate::startBridge() {
  std::weak_ptr<bool> alive = token();
  SafariDriver& driver = safari();
  driver.onEvent = [this, alive](const sidebar::BridgeEvent& event) {
    if (!alive.expired()) receive(event, "Safari", std::nullopt);
  };
  driver.log = [](std::string_view) {};

  // The server hands every event and drop to this loop's thread itself.
  auto server = std::make_unique<sidebar::BridgeServer>(
      loop_, (folder() / socketName).string(),
      [this, alive](sidebar::BridgeServer::Event event, std::optional<sidebar::ProfileIdentity> profile) {
        if (!alive.expired()) receive(event, "Chrome", profile);
      });
  server->onDrop = [this, alive](std::optional<std::string> profile) {
    if (alive.expired()) return;
    ConnectionLog::add("closed", profile);
    TestRecorder::log("browser-left", {{"profile", TestRecorder::hash(profile)}});
    profileLeft(profile);
  };

  base::Status started = base::makeOwnerFolder(folder(), base::ExistingFolder::resetMode);
  if (started.ok()) started = server->start();
  if (!started.ok()) {
    base::logLine("browser bridge failed to start: " + started.message());
    return;
  }
  bridge_ = std::move(server);
  pinger_ = loop_.every(pingInterval, [this, alive] {
    if (!alive.expired() && bridge_) bridge_->broadcast(sidebar::BridgeCommand{sidebar::BridgeCommand::Ping{}});
  });
}

void AppDelegate::after(double delay, std::function<void()> task) {
  std::erase_if(delayed_, [](const base::Timer& timer) { return !timer.active(); });
  std::weak_ptr<bool> alive = token();
  delayed_.push_back(loop_.schedule(delay, [alive, task = std::move(task)] {
    if (!alive.expired()) task();
  }));
}

// --- A dropped connection -------------------------------------------------------

void AppDelegate::profileLeft(const std::optional<std::string>& profile) {
  if (!profile) return;
  sidebar::SidebarState* state = activeState();
  if (!state) return;
  std::optional<std::string> key;
  for (const sidebar::Profile& candidate : state->profiles()) {
    if (candidate.extensionID == profile) {
      key = candidate.key;
      break;
    }
  }
  if (!key) return;
  after(dropGrace, [this, id = *profile, key = *key] { dropProfile(id, key); });
}

void AppDelegate::dropProfile(const std::string& id, const std::string& key) {
  // The host came back in time: everything stays as it was.
  if (bridge_ && bridge_->connectedProfiles().contains(id)) return;
  if (sidebar::SidebarState* state = activeState()) {
    // A copy: every closing changes the live set.
    const std::set<std::string> live = state->live();
    for (const std::string& page : live) {
      auto owner = model_.owner().find(page);
      if (owner == model_.owner().end()) continue;
      SidebarWindow* shown = window(owner->second);
      // Every live page came in under a checked key, so this one passes again.
      std::optional<sidebar::PageKey> closed = sidebar::PageKey::from(page);
      if (shown && shown->profile == key && closed) {
        state->apply(sidebar::BridgeEvent{sidebar::BridgeEvent::Closed{std::move(*closed)}});
      }
    }
  }
  apply(model_.profileGone(key));
}

// --- Chrome's profile folders ---------------------------------------------------

void AppDelegate::rescanFolders(sidebar::SidebarState& state) {
  lastScan_ = loop_.clock().now();
  for (auto& [id, name] : ChromeProfiles::folders()) profileFolders_[id] = name;
  state.recordChromeFolders(profileFolders_);
}

void AppDelegate::linkChrome(const std::string& profileKey, const std::string& chromeFolder) {
  pendingLink_ = PendingLink{
      .key = profileKey,
      .before = bridge_ ? bridge_->connectedProfiles() : std::set<std::string>{},
      .at = loop_.clock().now(),
  };
  ChromeProfiles::launch({"--profile-directory=" + chromeFolder});
}

// --- The status file -------------------------------------------------------------

void AppDelegate::writeStatus(const std::string& browser) {
  // The browser's text came from a peer: one line, whatever it holds.
  std::string line = base::escapeControl(browser) + " connected " + ConnectionLog::timestamp(loop_.clock().now()) + "\n";
  // Each write is a replacement with flushes to disk: a host repeating its
  // hello must not make the main loop wait on the disk each time.
  if (line == statusWritten_) return;
  if (base::atomicWrite(folder() / statusName, line).ok()) statusWritten_ = std::move(line);
}

}  // namespace app
