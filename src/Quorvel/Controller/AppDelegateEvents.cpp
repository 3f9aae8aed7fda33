// The events browsers report, from Chrome's extension through the socket
// server or from the Safari driver, one at a time on the main thread: each is
// bound to its sidebar profile, may bring that profile's window to the front,
// updates the window model and the state of the window it concerns, and a
// hello is answered.

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

namespace {

using sidebar::BridgeCommand;
using sidebar::BridgeEvent;

// After a hello, active or startup, the windows of profiles that are no
// longer connected go this much later, seconds...
constexpr double staleCheckDelay = 3.0;
// ...but not while the application has run no longer than this, seconds.
constexpr double launchQuiet = 5.0;

template <class... Cases>
bool isOneOf(const BridgeEvent& event) {
  return (event.as<Cases>() || ...);
}

// The page an event names to choose its window by: that of live, updated,
// closed, focused and moved.
const std::string* ownedPage(const BridgeEvent& event) {
  if (const auto* e = event.as<BridgeEvent::Live>()) return &e->key.text();
  if (const auto* e = event.as<BridgeEvent::Updated>()) return &e->key.text();
  if (const auto* e = event.as<BridgeEvent::Closed>()) return &e->key.text();
  if (const auto* e = event.as<BridgeEvent::Focused>()) return &e->key.text();
  if (const auto* e = event.as<BridgeEvent::Moved>()) return &e->key.text();
  return nullptr;
}

}  // namespace

// --- One event -------------------------------------------------------------------

void AppDelegate::receive(const BridgeEvent& event, std::string_view source,
                          const std::optional<sidebar::ProfileIdentity>& identity) {
  const std::optional<std::string> profile = sidebar::textOf(identity);

  // The active state, held: carrying out a change may close its window.
  std::shared_ptr<sidebar::SidebarState> state;
  if (SidebarWindow* active = activeWindow()) {
    state = active->state;
  } else {
    state = keeper_.made();
  }
  if (!state) return;

  std::optional<std::string> profileKey = bindProfile(event, source, profile, *state);
  if (!paused_ && profileKey) bringToFront(event, *profileKey, profile, *state);

  std::shared_ptr<SidebarWindow> target = targetWindow(event, profileKey);
  if (!target) return;
  if (!handleOn(event, profileKey, target)) return;

  target->state->apply(event);

  if (const auto* move = event.as<BridgeEvent::Moved>()) {
    moved(*move);
  } else if (const auto* adopted = event.as<BridgeEvent::Adopted>()) {
    place(adopted->key.text());
  } else if (const auto* hello = event.as<BridgeEvent::Hello>()) {
    answerHello(*hello, source, profile, *target);
  }
}

// --- The profile of the connection ------------------------------------------------

std::optional<std::string> AppDelegate::bindProfile(const BridgeEvent& event, std::string_view source,
                                                    const std::optional<std::string>& profile,
                                                    sidebar::SidebarState& state) {
  if (!profile) {
    if (source == "Safari") return std::string(sidebar::SidebarState::safariProfile);
    return std::nullopt;
  }
  // A link asked for in the settings goes to the first profile that comes to
  // the front, or that connects anew, while it is fresh.
  if (std::optional<std::string> key = link_->claimLink(event, *profile)) state.linkChrome(*key, *profile);

  if (event.as<BridgeEvent::Hello>() || link_->mayRescanFor(*profile)) rescanFolders(state);

  std::optional<std::string> folder = link_->folderOf(profile);
  std::optional<std::string> name;
  bool chromeHasDefault = false;
  if (folder) {
    for (const auto& [listed, listedName] : ChromeProfiles::list()) {
      if (listed == *folder) name = listedName;
      if (listed == "Default") chromeHasDefault = true;
    }
    adoptPlaceholder(*folder, chromeHasDefault, state);
  }
  return state.chromeConnected(*profile, folder, name);
}

void AppDelegate::adoptPlaceholder(const std::string& folder, bool chromeHasDefault, sidebar::SidebarState& state) {
  // The first Space of a fresh sidebar belongs to "Default", which stands for
  // Google Chrome's default profile. Where Google Chrome has none, another
  // browser's default profile (Chromium's, on Debian) takes that place
  // instead of arriving as a second profile beside an unused one.
  auto located = ChromeProfiles::locate(folder);
  if (chromeHasDefault || !located || located->second != "Default" || folder == "Default") return;
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.chromeFolder == folder) return;
  }
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.key == "Default" && profile.browser == "chrome" && !profile.extensionID && !profile.chromeFolder) {
      state.setChromeFolder("Default", folder);
      return;
    }
  }
}

// --- The browser in front -----------------------------------------------------------

void AppDelegate::bringToFront(const BridgeEvent& event, const std::string& profileKey,
                               const std::optional<std::string>& profile, sidebar::SidebarState& state) {
  const auto* active = event.as<BridgeEvent::Active>();
  const auto* startup = event.as<BridgeEvent::Startup>();
  if (active || startup) {
    const std::optional<base::Rect>& bounds = active ? active->bounds : startup->bounds;
    std::optional<base::Rect> frame;
    if (bounds) {
      frame = appKitRect(*bounds);
    } else if (active) {
      frame = frontBrowserFrame();
    }
    std::optional<Change> change =
        sidebars_.model().profileInFront(profileKey, frame, screenFrames(), &state.live(), now());
    if (!change) {
      setActive(window(sidebars_.model().active()));
    } else {
      apply({*change});
      std::optional<WindowID> shown;
      if (const auto* opened = change->as<Change::Opened>()) shown = opened->id;
      if (const auto* fitted = change->as<Change::Fitted>()) shown = fitted->id;
      // Chrome's front window takes the page area of the window chosen for
      // it; Safari's driver places its windows itself.
      if (shown && profile && frame) {
        std::optional<base::Rect> area = browserFrame(window(shown));
        if (area && link_->bridge()) link_->toConnection(BridgeCommand{BridgeCommand::Fit{.bounds = *area}}, profile);
      }
    }
  }
  if (isOneOf<BridgeEvent::Hello, BridgeEvent::Active, BridgeEvent::Startup>(event)) scheduleStaleCheck();
}

std::optional<base::Rect> AppDelegate::frontBrowserFrame() {
  std::optional<platform::Application> front = windowSystem_.frontApplication();
  if (!front || !browsers().contains(front->identity)) return std::nullopt;
  return frontWindowFrame(front->pid);
}

// --- The window an event concerns -------------------------------------------------

std::shared_ptr<SidebarWindow> AppDelegate::targetWindow(const BridgeEvent& event,
                                                         const std::optional<std::string>& profileKey) {
  if (const std::string* page = ownedPage(event)) return held(windowOwning(*page));

  const auto* adopted = event.as<BridgeEvent::Adopted>();
  if (!adopted) return held(activeWindow());

  // A page opened from another joins the window of its opener.
  if (adopted->openerKey) {
    if (auto owner = sidebars_.model().owner().find(adopted->openerKey->text()); owner != sidebars_.model().owner().end()) {
      return held(window(owner->second));
    }
  }
  if (!profileKey) return held(activeWindow());

  std::vector<sidebar::SidebarWindows::Window> mine = sidebars_.model().windows(*profileKey);
  for (const auto& entry : mine) {
    if (entry.id == sidebars_.model().active()) return held(window(entry.id));
  }
  if (!mine.empty()) return held(window(mine.back().id));

  // The profile has no window yet: one is opened for it.
  if (std::optional<Change> change =
          sidebars_.model().profileInFront(*profileKey, std::nullopt, screenFrames(), nullptr, now())) {
    apply({*change});
  }
  return held(window(sidebars_.model().active()));
}

// --- What each event does to the windows ----------------------------------------------

bool AppDelegate::handleOn(const BridgeEvent& event, const std::optional<std::string>& profileKey,
                           const std::shared_ptr<SidebarWindow>& target) {
  if (const auto* live = event.as<BridgeEvent::Live>()) {
    if (!sidebars_.model().owner().contains(live->key.text())) (void)sidebars_.model().show(live->key.text(), target->id);
  } else if (const auto* adopted = event.as<BridgeEvent::Adopted>()) {
    (void)sidebars_.model().show(adopted->key.text(), target->id);
  } else if (const auto* closed = event.as<BridgeEvent::Closed>()) {
    placements_.forget(closed->key.text());
    // The live set as it was before the state hears of the closing.
    if (std::optional<Change> change = sidebars_.model().closed(closed->key.text(), &target->state->live())) apply({*change});
  } else if (const auto* focused = event.as<BridgeEvent::Focused>()) {
    sidebars_.setFocusedPage(focused->key.text());
    if (sidebars_.model().focusMayActivate(target->id, now())) {
      setActive(target.get());
      restack({target}, Reorder::always, std::nullopt);
    }
    if (hotKeyState() != target->state) refresh();
  } else if (const auto* minimized = event.as<BridgeEvent::Minimized>()) {
    // A copy: refreshing may change the list.
    WindowList list = sidebars_.all();
    for (const auto& each : list) {
      std::optional<std::string> selected = each->state->selectedTab();
      bool flag = selected && std::ranges::find(minimized->keys, *selected, &sidebar::PageKey::text) !=
                                  minimized->keys.end();
      if (each->visibility.pageMinimized != flag) {
        each->visibility.pageMinimized = flag;
        refresh();
      }
    }
  } else if (event.as<BridgeEvent::Startup>()) {
    if (!paused_) {
      if (std::optional<std::string> tab = target->state->startupTab()) target->state->activate(*tab);
    }
  } else if (event.as<BridgeEvent::Blurred>()) {
    WindowList list = sidebars_.all();
    for (const auto& each : list) {
      if (!profileKey || each->profile == *profileKey) each->state->apply(event);
    }
    if (sidebars_.focusedPage()) {
      if (!profileKey) {
        sidebars_.setFocusedPage(std::nullopt);
      } else if (SidebarWindow* ownerWindow = window(sidebars_.ownerOf(*sidebars_.focusedPage()))) {
        if (ownerWindow->profile == *profileKey) sidebars_.setFocusedPage(std::nullopt);
      }
    }
    return false;
  }
  return true;
}

void AppDelegate::moved(const BridgeEvent::Moved& event) {
  const std::string& key = event.key.text();
  const base::Rect frame = appKitRect(event.bounds);
  TestRecorder::log("page-frame", {{"key", TestRecorder::hash(key)}, {"frame", TestRecorder::rect(frame)}});

  // Where a page we placed came to rest is our placement too.
  placements_.reported(key, frame);
  if (std::optional<Change> change = sidebars_.model().pageFrame(key, frame, now())) apply({*change});
  scheduleSettle();
}

// --- A new connection -----------------------------------------------------------------

void AppDelegate::answerHello(const BridgeEvent::Hello& hello, std::string_view source,
                              const std::optional<std::string>& profile, SidebarWindow& target) {
  ConnectionLog::add("hello", profile, link_->folderOf(profile), hello.browser);
  TestRecorder::log("browser-connected", {{"profile", TestRecorder::hash(profile)}, {"browser", std::string(source)}});

  if (profile && link_->bridge()) {
    link_->toConnection(BridgeCommand{BridgeCommand::Ping{}}, profile);
    link_->toConnection(pauseCommand(*target.state), profile);
  }
  link_->flushPending(profile);

  writeStatus(hello.browser);
}

// --- Windows of profiles that left --------------------------------------------------

void AppDelegate::scheduleStaleCheck() {
  // Every check runs on its own; those that ran are let go from the front.
  while (!staleChecks_.empty() && !staleChecks_.front().active()) staleChecks_.pop_front();
  base::WeakPtr<AppDelegate> alive = weak();
  staleChecks_.push_back(loop_.schedule(staleCheckDelay, [this, alive] {
    if (alive) dropStaleWindows();
  }));
}

void AppDelegate::dropStaleWindows() {
  if (loop_.clock().now().secondsSince(launchedAt_) <= launchQuiet) return;
  std::set<std::string> connected = link_->connectedProfiles();
  std::set<std::string> keep{std::string(sidebar::SidebarState::safariProfile)};
  sidebar::SidebarState* state = activeState();
  if (state) {
    for (const sidebar::Profile& profile : state->profiles()) {
      if (profile.extensionID && connected.contains(*profile.extensionID)) keep.insert(profile.key);
    }
  }
  apply(sidebars_.model().dropStale(keep, state ? &state->live() : nullptr));
}

}  // namespace app
