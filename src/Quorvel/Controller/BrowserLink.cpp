#include "Quorvel/Controller/BrowserLink.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <vector>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"

namespace app {

namespace {

constexpr std::string_view socketName = "bridge.sock";
constexpr std::string_view statusName = "status.txt";

}  // namespace

const std::set<std::string>& BrowserLink::browsers() {
  static const std::set<std::string> identities{
      "com.google.Chrome",          "com.google.Chrome.beta", "com.google.Chrome.dev",
      "com.google.Chrome.canary",   "com.google.chrome.for.testing", "com.apple.Safari",
  };
  return identities;
}

BrowserLink::BrowserLink(Services services)
    : loop_(services.loop),
      scripts_(services.scripts),
      safariApp_(services.safariApp),
      folder_(std::move(services.folder)),
      testing_(services.testing),
      browserApp_(std::move(services.browserApp)),
      frames_(std::move(services.frames)) {}

BrowserLink::~BrowserLink() {
  weak_.invalidate();
  stop();
}

SafariDriver& BrowserLink::safari() {
  if (!safari_) {
    safari_ = std::make_unique<SafariDriver>(loop_, scripts_, safariApp_, folder_,
                                             SafariDriver::Mode::fromEnvironment(testing_));
  }
  return *safari_;
}

base::Status BrowserLink::start(Routes routes) {
  base::WeakPtr<BrowserLink> alive = weak_.weak();
  SafariDriver& driver = safari();
  driver.onEvent = [alive, route = routes.event](const sidebar::BridgeEvent& event) {
    if (alive) route(event, sidebar::BrowserKind::safari, std::nullopt);
  };
  driver.log = [](std::string_view) {};

  // The server hands every event and drop to this loop's thread itself.
  auto server = std::make_unique<sidebar::BridgeServer>(
      loop_, (folder_ / socketName).string(),
      [alive, route = routes.event](sidebar::BridgeServer::Event event,
                                    std::optional<sidebar::ProfileIdentity> profile) {
        if (alive) route(event, sidebar::BrowserKind::chrome, profile);
      });
  server->onDrop = [alive, dropped = std::move(routes.dropped)](std::optional<std::string> profile) {
    if (alive) dropped(profile);
  };

  base::Status started = base::makeOwnerFolder(folder_, base::ExistingFolder::resetMode);
  if (started.ok()) started = server->start();
  if (!started.ok()) return started;
  bridge_ = std::move(server);
  pinger_ = loop_.every(pingInterval, [this, alive] {
    if (alive && bridge_) bridge_->broadcast(sidebar::BridgeCommand{sidebar::BridgeCommand::Ping{}});
  });
  return started;
}

void BrowserLink::stop() {
  if (bridge_) bridge_->stop();
}

std::set<std::string> BrowserLink::connectedProfiles() const {
  return bridge_ ? bridge_->connectedProfiles() : std::set<std::string>{};
}

// --- Commands ----------------------------------------------------------------------

bool BrowserLink::send(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state) {
  return deliver(command, state);
}

bool BrowserLink::deliver(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state) {
  // The page key; empty for the commands that name no page, which follow
  // the current Space.
  const std::string key = command.key();
  if (state) {
    SafariDriver& driver = safari();
    // A page stays with the browser that shows it: with Safari only when the
    // driver owns its window, with Safari too when it is not live anywhere
    // and its Space is Safari's.
    if (driver.windows().contains(key) ||
        (!state->live().contains(key) && state->browserOf(key) == sidebar::BrowserKind::safari)) {
      driver.handle(command);
      return true;
    }
  }
  if (!bridge_) return false;
  return bridge_->send(forChrome(command), state ? state->extensionIDOf(key) : std::nullopt);
}

void BrowserLink::toConnection(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile) {
  if (bridge_) (void)bridge_->send(forChrome(command), profile);
}

void BrowserLink::launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                                const std::optional<std::string>& chromeFolder) {
  // One slot: a command kept earlier is dropped unsent.
  pending_ = Pending{.command = command, .profile = profile, .at = wallNow()};
  // The profile's own browser starts in its folder (Chromium for a Chromium
  // profile); without a folder, whichever browser runs or is installed.
  if (chromeFolder) {
    ChromeProfiles::launchIn(*chromeFolder, {}, browserApp_);
  } else {
    ChromeProfiles::launch({}, browserApp_);
  }
}

void BrowserLink::flushPending(const std::optional<std::string>& profile, const sidebar::SidebarState* state) {
  if (!pending_) return;
  // A command kept for one profile waits for that profile's hello; one kept
  // for none goes to the first hello.
  if (pending_->profile && pending_->profile != profile) return;
  Pending kept = std::move(*pending_);
  pending_.reset();
  // Its age is tested when it is taken, so it is never sent late.
  if (wallNow().secondsSince(kept.at) < pendingLife) deliver(kept.command, state);
}

// --- Chrome's profile folders and links ----------------------------------------------

void BrowserLink::readFolders(sidebar::SidebarState& state) {
  profileFolders_ = scanFolders();
  state.recordChromeFolders(profileFolders_);
}

void BrowserLink::rescanFolders(sidebar::SidebarState& state) { takeFolders(scanFolders(), state); }

void BrowserLink::takeFolders(const std::map<std::string, std::string>& found, sidebar::SidebarState& state) {
  lastScan_ = wallNow();
  for (const auto& [id, name] : found) profileFolders_[id] = name;
  state.recordChromeFolders(profileFolders_);
}

bool BrowserLink::mayRescanFor(const std::string& profile) const {
  return !profileFolders_.contains(profile) && wallNow().secondsSince(lastScan_) > rescanInterval;
}

std::optional<std::string> BrowserLink::folderOf(const std::optional<std::string>& profile) const {
  if (!profile) return std::nullopt;
  auto found = profileFolders_.find(*profile);
  if (found == profileFolders_.end()) return std::nullopt;
  return found->second;
}

void BrowserLink::linkChrome(const std::string& profileKey, const std::string& chromeFolder) {
  pendingLink_ = PendingLink{.key = profileKey, .before = connectedProfiles(), .at = wallNow()};
  ChromeProfiles::launchIn(chromeFolder, {}, browserApp_);
}

std::optional<std::string> BrowserLink::claimLink(const sidebar::BridgeEvent& event, const std::string& profile) {
  if (!pendingLink_ || wallNow().secondsSince(pendingLink_->at) >= pendingLinkLife) return std::nullopt;
  bool comesToFront = event.as<sidebar::BridgeEvent::Active>() != nullptr;
  bool connectsAnew = event.as<sidebar::BridgeEvent::Hello>() && !pendingLink_->before.contains(profile);
  if (!comesToFront && !connectsAnew) return std::nullopt;
  std::string key = std::move(pendingLink_->key);
  pendingLink_.reset();
  return key;
}

// --- The status file -----------------------------------------------------------------

void BrowserLink::writeStatus(const std::string& browser) {
  // The browser's text came from a peer: one line, whatever it holds.
  std::string line = base::escapeControl(browser) + " connected " + ConnectionLog::timestamp(wallNow()) + "\n";
  // Each write is a replacement with flushes to disk: a host repeating its
  // hello must not make the main loop wait on the disk each time.
  if (line == statusWritten_) return;
  statusWritten_ = line;
  statusWriter_.post([path = folder_ / statusName, line = std::move(line)] { (void)base::atomicWrite(path, line); });
}

}  // namespace app
