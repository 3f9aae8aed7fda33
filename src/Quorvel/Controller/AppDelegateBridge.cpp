// The browser connections as the controller sees them: what the browsers'
// events ask of it, where the link's events and drops go, and what happens
// when a connection drops.

#include "Base/Log.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

namespace {

// What the browsers' events ask of the delegate.
class DelegateEffects final : public BrowserEventEffects {
 public:
  explicit DelegateEffects(AppDelegate& app) : app_(app) {}

  bool paused() const override { return app_.paused(); }
  sidebar::SidebarState* activeState() const override { return app_.activeState(); }
  std::shared_ptr<sidebar::SidebarState> hotKeyState() const override { return app_.hotKeyState(); }
  std::optional<base::Rect> browserFrame(const SidebarWindow* window) const override {
    return app_.browserFrame(window);
  }
  std::optional<base::Rect> frontWindowFrame(int pid) const override { return app_.frontWindowFrame(pid); }
  sidebar::BridgeCommand pauseCommand(sidebar::SidebarState& state) override { return app_.pauseCommand(state); }

  void apply(const std::vector<Change>& changes) override { app_.apply(changes); }
  void setActive(SidebarWindow* window) override { app_.setActive(window); }
  void raise(const std::shared_ptr<SidebarWindow>& window) override {
    app_.restack({window}, AppDelegate::Reorder::always, std::nullopt);
  }
  void refresh() override { app_.refresh(); }
  void place(const std::string& key) override { app_.place(key); }
  void scheduleSettle() override { app_.scheduleSettle(); }

 private:
  AppDelegate& app_;
};

}  // namespace

// --- The link's events and drops ----------------------------------------------------

void AppDelegate::makeEvents(base::OffLoopJobs::Running reads, BrowserEvents::Reader reader) {
  eventEffects_ = std::make_unique<DelegateEffects>(*this);
  events_ = std::make_unique<BrowserEvents>(BrowserEvents::Parts{
      .sidebars = sidebars_,
      .link = *link_,
      .placements = placements_,
      .screens = screens_,
      .windowSystem = windowSystem_,
      .effects = *eventEffects_,
      .loop = loop_,
      .tell =
          [this](const std::string& title, const std::string& body) {
            // Test runs never reach the desktop; the log has the same news.
            base::logLine(title + ": " + body);
            if (!testing()) platform::DesktopServices::notify(title, body);
          }},
      ChromeProfiles::ProfileCache(), reads, std::move(reader));
}

void AppDelegate::startBridge() {
  base::WeakPtr<AppDelegate> alive = weak();
  base::Status started = link_->start(BrowserLink::Routes{
      .event = events_->receiver(),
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
