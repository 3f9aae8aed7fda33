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
  // Drops that come together go together: closing each profile's pages and
  // windows on its own would change the model, and rebuild and repaint
  // every panel, once per profile.
  if (leaving_.empty() || now() - leavingSince_ > dropTogether) {
    if (!leaving_.empty()) {
      // The batch before has stopped taking drops; it keeps its own time.
      after(leavingDue_ - now(), [this, batch = std::exchange(leaving_, {})] { dropProfiles(batch); });
    }
    leavingSince_ = now();
  }
  leaving_.push_back(Leaving{*profile, *key});
  base::WeakPtr<AppDelegate> alive = weak();
  // Every one of them has its whole grace.
  leavingDue_ = now() + dropGrace;
  leavingTimer_ = loop_.schedule(dropGrace, [this, alive] {
    if (alive) dropProfiles(std::exchange(leaving_, {}));
  });
}

void AppDelegate::dropProfiles(const std::vector<Leaving>& leaving) {
  // Those that came back in time: everything of theirs stays as it was.
  const std::set<std::string> connected = link_->connectedProfiles();
  std::set<std::string> gone;
  for (const Leaving& each : leaving) {
    if (!connected.contains(each.identity)) gone.insert(each.key);
  }
  if (gone.empty()) return;
  if (sidebar::SidebarState* state = activeState()) {
    std::vector<sidebar::BridgeEvent::Closed> closed;
    for (const std::string& page : state->live()) {
      auto owner = sidebars_.model().owner().find(page);
      if (owner == sidebars_.model().owner().end()) continue;
      SidebarWindow* shown = window(owner->second);
      if (!shown || !gone.contains(shown->profile)) continue;
      // Every live page came in under a checked key, so this one passes again.
      if (std::optional<sidebar::PageKey> key = sidebar::PageKey::from(page)) {
        closed.push_back(sidebar::BridgeEvent::Closed{std::move(*key)});
      }
    }
    state->applyClosed(closed);
  }
  std::vector<Change> changes;
  for (const std::string& key : gone) {
    for (Change& change : sidebars_.model().profileGone(key)) changes.push_back(std::move(change));
  }
  apply(changes);
}

}  // namespace app
