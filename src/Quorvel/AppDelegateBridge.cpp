// Starting the browser connections: the Safari driver's events and the
// socket server that each Chrome profile's host connects to. The ping,
// connections and drops are the controller's second part.

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Quorvel/AppDelegate.hpp"
#include "Quorvel/ConnectionLog.hpp"
#include "Quorvel/TestRecorder.hpp"

namespace app {

namespace {

constexpr std::string_view socketName = "bridge.sock";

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
      [this, alive](sidebar::BridgeServer::Event event, std::optional<std::string> profile) {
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
}

}  // namespace app
