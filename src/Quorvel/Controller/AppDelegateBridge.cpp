// The browser connections as the controller sees them: where the link's
// events and drops go, and what happens when a connection drops.

#include "Base/Log.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

void AppDelegate::startBridge() {
  base::WeakPtr<AppDelegate> alive = weak();
  base::Status started = link_->start(BrowserLink::Routes{
      .event =
          [this, alive](const sidebar::BridgeEvent& event, std::string_view source,
                        const std::optional<sidebar::ProfileIdentity>& profile) {
            if (alive) receive(event, source, profile);
          },
      .dropped =
          [this, alive](const std::optional<std::string>& profile) {
            if (!alive) return;
            ConnectionLog::add("closed", profile);
            TestRecorder::log("browser-left", {{"profile", TestRecorder::hash(profile)}});
            profileLeft(profile);
          },
  });
  if (!started.ok()) base::logLine("browser bridge failed to start: " + started.message());
}

void AppDelegate::receive(const sidebar::BridgeEvent& event, std::string_view source,
                          const std::optional<sidebar::ProfileIdentity>& identity) {
  events_->receive(event, source, identity);
}

bool AppDelegate::readingBrowsers() const { return events_->reading(); }

void AppDelegate::after(double delay, std::function<void()> task) {
  std::erase_if(delayed_, [](const base::Timer& timer) { return !timer.active(); });
  base::WeakPtr<AppDelegate> alive = weak();
  delayed_.push_back(loop_.schedule(delay, [alive, task = std::move(task)] {
    if (alive) task();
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
  if (link_->connectedProfiles().contains(id)) return;
  if (sidebar::SidebarState* state = activeState()) {
    // A copy: every closing changes the live set.
    const std::set<std::string> live = state->live();
    for (const std::string& page : live) {
      auto owner = sidebars_.model().owner().find(page);
      if (owner == sidebars_.model().owner().end()) continue;
      SidebarWindow* shown = window(owner->second);
      // Every live page came in under a checked key, so this one passes again.
      std::optional<sidebar::PageKey> closed = sidebar::PageKey::from(page);
      if (shown && shown->profile == key && closed) {
        state->apply(sidebar::BridgeEvent{sidebar::BridgeEvent::Closed{std::move(*closed)}});
      }
    }
  }
  apply(sidebars_.model().profileGone(key));
}

}  // namespace app
