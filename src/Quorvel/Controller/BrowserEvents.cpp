#include "Quorvel/Controller/BrowserEvents.hpp"

#include <algorithm>
#include <system_error>
#include <variant>

#include "Base/Log.hpp"
#include "Quorvel/Controller/BrowserLink.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/Controller/PagePlacements.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Controller/SidebarWindowList.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

using sidebar::BridgeCommand;
using sidebar::BridgeEvent;
using Change = sidebar::SidebarWindows::Change;

namespace {

// The connection's browser as the test log names it.
std::string_view logName(sidebar::BrowserKind source) {
  return source == sidebar::BrowserKind::safari ? "Safari" : "Chrome";
}

}  // namespace

BrowserEvents::BrowserEvents(Parts parts, ChromeProfiles::ProfileCache profiles, base::OffLoopJobs::Running scans,
                             Reader reader)
    : sidebars_(parts.sidebars),
      link_(parts.link),
      placements_(parts.placements),
      screens_(parts.screens),
      windowSystem_(parts.windowSystem),
      effects_(parts.effects),
      loop_(parts.loop),
      tell_(std::move(parts.tell)),
      startedAt_(parts.loop.clock().now()),
      profiles_(std::move(profiles)),
      reader_(reader ? std::move(reader) : Reader(&BrowserEvents::read)),
      scans_(parts.loop, scans) {}

// --- One event -------------------------------------------------------------------

BrowserEvents::Receiver BrowserEvents::receiver() {
  return [this, alive = weak_.weak()](const BridgeEvent& event, sidebar::BrowserKind source,
                                      const std::optional<sidebar::ProfileIdentity>& identity) {
    if (alive) receive(event, source, identity);
  };
}

void BrowserEvents::receive(const BridgeEvent& event, sidebar::BrowserKind source,
                            const std::optional<sidebar::ProfileIdentity>& identity) {
  if (!scanning_ && identity && source == sidebar::BrowserKind::chrome) {
    const std::string& profile = identity->text();
    // A new connection reads what the browsers list now; between connections
    // the list is read again only when a browser wrote it, and the folders
    // only for an identity whose folder is not known yet.
    if (event.as<BridgeEvent::Hello>() || profiles_.changed(now()) || link_.mayRescanFor(profile)) {
      // A late reading is still out: this one starts when it ends.
      if (readingOut_) {
        readingWanted_ = true;
      } else {
        startScan();
      }
    }
  }
  if (scanning_) {
    // Events wait in order behind the reading, so each is bound by what it found.
    held_.push_back(Held{.event = event, .source = source, .identity = identity});
    return;
  }
  handle(event, source, identity);
}

BrowserEvents::Reading BrowserEvents::read(const ReadRequest& request) {
  // The profiles are read once, for the cache and the folder scan both.
  ChromeProfiles::ProfileCache::Snapshot profiles = ChromeProfiles::ProfileCache::read(request.installations);
  sidebar::ChromeProfileMap::FolderMap folders =
      ChromeProfiles::foldersIn(request.browsers, profiles.profiles, request.extensionIDs);
  return Reading{.profiles = std::move(profiles), .folders = std::move(folders)};
}

void BrowserEvents::startScan() {
  scanning_ = true;
  readingOut_ = true;
  readingWanted_ = false;
  base::WeakPtr<BrowserEvents> alive = weak_.weak();
  patience_ = loop_.schedule(readingPatience, [this, alive] {
    if (alive) scanLate();
  });
  // Asked here, read there: the work owns all it uses.
  auto work = [reader = reader_, request = ReadRequest{.installations = profiles_.installationsNow(),
                                                       .browsers = ChromeProfiles::installations(),
                                                       .extensionIDs = link_.extensionIDs()}] { return reader(request); };
  try {
    scans_.start(work, [this](Reading scan) { takeScan(std::move(scan)); });
  } catch (const std::system_error&) {
    // No thread to read on: read here rather than not at all.
    Reading scan = work();
    loop_.post([this, alive, scan = std::move(scan)]() mutable {
      if (alive) takeScan(std::move(scan));
    });
  }
}

void BrowserEvents::scanLate() {
  if (!scanning_) return;
  base::logLine("reading the browsers' profiles takes longer than " + std::to_string(static_cast<int>(readingPatience)) +
                " s: their events go on with what was read before, and the reading is taken when it ends");
  scanning_ = false;
  release();
}

void BrowserEvents::takeScan(Reading scan) {
  patience_.cancel();
  readingOut_ = false;
  // Late or not, it is the latest reading there is: none started after it.
  profiles_.take(std::move(scan.profiles), now());
  if (sidebar::SidebarState* state = effects_.activeState()) link_.takeFolders(scan.folders, *state);
  if (scanning_) {
    scanning_ = false;
    // The hellos of a burst that came meanwhile are bound by this one reading.
    release();
  }
  if (readingWanted_ && !scanning_) startScan();
}

void BrowserEvents::release() {
  std::deque<Held> waiting = std::move(held_);
  held_.clear();
  for (const Held& each : waiting) handle(each.event, each.source, each.identity);
}

void BrowserEvents::handle(const BridgeEvent& event, sidebar::BrowserKind source,
                           const std::optional<sidebar::ProfileIdentity>& identity) {
  Context context{.source = source, .profile = sidebar::textOf(identity)};
  sidebar::SidebarState* state = effects_.activeState();
  if (!state) return;
  context.profileKey = bindProfile(event, source, context.profile, *state);
  if (context.profile && !context.profileKey) {
    refuse(event, context);
    return;
  }
  if (context.profile && refused_.erase(*context.profile) && !event.as<BridgeEvent::Hello>()) {
    // Bound at last: answered as its hello was not.
    std::shared_ptr<SidebarWindow> target = active();
    postAnswer(*context.profile, target ? std::optional(target->id) : std::nullopt);
  }

  std::visit([&](const auto& each) { on(each, context); }, event.event);
}

// --- The profile of the connection ------------------------------------------------

std::optional<std::string> BrowserEvents::bindProfile(const BridgeEvent& event, sidebar::BrowserKind source,
                                                      const std::optional<std::string>& profile,
                                                      sidebar::SidebarState& state) {
  if (!profile) {
    if (source == sidebar::BrowserKind::safari) return std::string(sidebar::SidebarState::safariProfile);
    return std::nullopt;
  }
  // A link asked for in the settings goes to the first profile that comes to
  // the front, or that connects anew, while it is fresh.
  if (std::optional<std::string> key = link_.claimLink(event, *profile)) state.linkChrome(*key, *profile);

  // What the browsers list and where each identity runs were read before
  // the event was handled (startScan), never here.
  std::optional<std::string> folder = link_.folderOf(profile);
  std::optional<std::string> name;
  if (folder) {
    name = profiles_.nameOf(*folder);
    adoptPlaceholder(*folder, state);
  }
  // A folder in no browser folder we know is named by the browser that says so.
  const auto* hello = event.as<BridgeEvent::Hello>();
  return state.chromeConnected(*profile, folder, name, hello ? hello->name() : std::nullopt);
}

void BrowserEvents::adoptPlaceholder(const std::string& folder, sidebar::SidebarState& state) {
  // The first Space of a fresh sidebar belongs to "Default", which stands for
  // Google Chrome's default profile. Where Google Chrome has none, another
  // browser's default profile (Chromium's, on Debian) takes that place
  // instead of arriving as a second profile beside an unused one.
  if (profiles_.chromeHasDefault() || folder == "Default") return;
  auto located = ChromeProfiles::locate(folder);
  if (!located || located->second != "Default") return;
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.chromeFolder == folder) return;
  }
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.key == "Default" && profile.browserKind() == sidebar::BrowserKind::chrome && !profile.extensionID &&
        !profile.chromeFolder) {
      state.setChromeFolder("Default", folder);
      return;
    }
  }
}

// --- The windows an event concerns ------------------------------------------------

std::shared_ptr<SidebarWindow> BrowserEvents::owning(const sidebar::PageKey& key) const {
  return sidebars_.held(sidebars_.owning(key.text()));
}

std::shared_ptr<SidebarWindow> BrowserEvents::active() const { return sidebars_.held(sidebars_.active()); }

// --- Each case ----------------------------------------------------------------------

void BrowserEvents::on(const BridgeEvent::Hello& event, const Context& context) {
  scheduleStaleCheck(context);
  if (std::shared_ptr<SidebarWindow> target = active()) answerHello(event, context, *target);
}

void BrowserEvents::on(const BridgeEvent::Live& event, const Context&) {
  std::shared_ptr<SidebarWindow> target = owning(event.key);
  if (!target) return;
  sidebar::SidebarWindows& model = sidebars_.model();
  if (!model.owner().contains(event.key.text())) (void)model.show(event.key.text(), target->id);
  target->state->apply(event);
}

void BrowserEvents::on(const BridgeEvent::Updated& event, const Context&) {
  if (std::shared_ptr<SidebarWindow> target = owning(event.key)) target->state->apply(event);
}

void BrowserEvents::on(const BridgeEvent::Closed& event, const Context&) {
  std::shared_ptr<SidebarWindow> target = owning(event.key);
  if (!target) return;
  placements_.forget(event.key.text());
  windowOfPage_.erase(event.key.text());
  link_.pageClosed(event.key.text());
  // The live set as it was before the state hears of the closing.
  if (std::optional<Change> change = sidebars_.model().closed(event.key.text(), &target->state->live())) {
    effects_.apply({*change});
  }
  target->state->apply(event);
}

void BrowserEvents::on(const BridgeEvent::Focused& event, const Context&) {
  std::shared_ptr<SidebarWindow> target = owning(event.key);
  if (!target) return;
  sidebars_.setFocusedPage(event.key.text());
  if (sidebars_.model().focusMayActivate(target->id, now())) {
    effects_.setActive(target.get());
    effects_.raise(target);
  }
  if (effects_.hotKeyState() != target->state) effects_.refresh();
  target->state->apply(event);
  focusReported(event.key.text());
}

void BrowserEvents::on(const BridgeEvent::Minimized& event, const Context&) {
  if (!sidebars_.active()) return;
  // A copy: refreshing may change the list.
  SidebarWindowList::WindowList list = sidebars_.all();
  for (const auto& each : list) {
    std::optional<std::string> selected = each->state->selectedTab();
    bool flag = selected && std::ranges::find(event.keys, *selected, &sidebar::PageKey::text) != event.keys.end();
    if (each->visibility.pageMinimized != flag) {
      each->visibility.pageMinimized = flag;
      effects_.refresh();
    }
  }
}

void BrowserEvents::on(const BridgeEvent::Active& event, const Context& context) {
  bringToFront(event.bounds, true, context);
  scheduleStaleCheck(context);
}

void BrowserEvents::on(const BridgeEvent::Startup& event, const Context& context) {
  bringToFront(event.bounds, false, context);
  scheduleStaleCheck(context);
  std::shared_ptr<SidebarWindow> target = active();
  if (!target || effects_.paused()) return;
  if (std::optional<std::string> tab = target->state->startupTab()) target->state->activate(*tab);
}

void BrowserEvents::on(const BridgeEvent::Adopted& event, const Context& context) {
  std::shared_ptr<SidebarWindow> target = adoptingWindow(event, context);
  if (!target) return;
  (void)sidebars_.model().show(event.key.text(), target->id);
  target->state->apply(event);
  effects_.place(event.key.text());
}

std::shared_ptr<SidebarWindow> BrowserEvents::adoptingWindow(const BridgeEvent::Adopted& event,
                                                             const Context& context) {
  sidebar::SidebarWindows& model = sidebars_.model();
  // A page opened from another joins the window of its opener.
  if (event.openerKey) {
    if (auto owner = model.owner().find(event.openerKey->text()); owner != model.owner().end()) {
      return sidebars_.held(sidebars_.window(owner->second));
    }
  }
  if (!context.profileKey) return active();

  std::vector<sidebar::SidebarWindows::Window> mine = model.windows(*context.profileKey);
  for (const auto& entry : mine) {
    if (entry.id == model.active()) return sidebars_.held(sidebars_.window(entry.id));
  }
  if (!mine.empty()) return sidebars_.held(sidebars_.window(mine.back().id));

  // The profile has no window yet: one is opened for it.
  if (std::optional<Change> change =
          model.profileInFront(*context.profileKey, std::nullopt, screens_.visibleFrames(), nullptr, now())) {
    effects_.apply({*change});
  }
  return sidebars_.held(sidebars_.window(model.active()));
}

void BrowserEvents::on(const BridgeEvent::Moved& event, const Context&) {
  if (!owning(event.key)) return;
  const std::string& key = event.key.text();
  const base::Rect frame = screens_.convert(link_.frameAround(event.bounds, key));
  TestRecorder::log("page-frame", {{"key", TestRecorder::hash(key)}, {"frame", TestRecorder::rect(frame)}});

  // Where a page we placed came to rest is our placement too; a window on
  // its way there is not yet anywhere.
  if (!placements_.reported(key, frame)) return;
  if (std::optional<Change> change = sidebars_.model().pageFrame(key, frame, now())) effects_.apply({*change});
  effects_.scheduleSettle();
}

void BrowserEvents::on(const BridgeEvent::Error&, const Context&) {
  // The browser could not carry out a command; its host logged why.
}

void BrowserEvents::on(const BridgeEvent::Blurred& event, const Context& context) {
  if (!sidebars_.active()) return;
  const std::optional<std::string>& profileKey = context.profileKey;
  SidebarWindowList::WindowList list = sidebars_.all();
  for (const auto& each : list) {
    if (!profileKey || each->profile == *profileKey) each->state->apply(event);
  }
  if (sidebars_.focusedPage()) {
    if (!profileKey) {
      sidebars_.setFocusedPage(std::nullopt);
    } else if (SidebarWindow* ownerWindow = sidebars_.window(sidebars_.ownerOf(*sidebars_.focusedPage()))) {
      if (ownerWindow->profile == *profileKey) sidebars_.setFocusedPage(std::nullopt);
    }
  }
  // Part of a burst: it ends later.
  if (!burst_.empty()) focusReported(std::nullopt);
}

// --- The page in front --------------------------------------------------------------

void BrowserEvents::focusReported(const std::optional<std::string>& key) {
  if (key) burst_.push_back(*key);
  base::WeakPtr<BrowserEvents> alive = weak_.weak();
  focusSettle_ = loop_.schedule(focusBurst, [this, alive] {
    if (alive) settleFocus();
  });
}

std::optional<std::uint64_t> BrowserEvents::activeBrowserWindow() {
  std::optional<platform::WindowId> active = windowSystem_.activeWindow();
  if (!active) return std::nullopt;
  for (const platform::WindowInfo& entry : windowSystem_.windowList()) {
    if (entry.id != *active) continue;
    if (entry.ours || !BrowserLink::browsers().contains(entry.application)) return std::nullopt;
    return entry.id;
  }
  return std::nullopt;
}

void BrowserEvents::activeWindowChanged() {
  base::WeakPtr<BrowserEvents> alive = weak_.weak();
  focusSettle_ = loop_.schedule(focusBurst, [this, alive] {
    if (alive) settleFocus();
  });
}

void BrowserEvents::settleFocus() {
  std::optional<std::uint64_t> active = activeBrowserWindow();
  if (!active) {
    // Kept for the next browser window made active; a few pages' worth.
    if (burst_.size() > keptReports) burst_.erase(burst_.begin(), burst_.end() - keptReports);
    return;
  }
  std::vector<std::string> reported = std::move(burst_);
  burst_.clear();
  // Only pages still live are pages in front.
  sidebar::SidebarState* state = effects_.activeState();
  if (!state) return;
  std::erase_if(reported, [&](const std::string& key) { return !state->live().contains(key); });

  // The pages reported that may show in the active window: those not known
  // to show in another.
  std::vector<std::string> candidates;
  for (const std::string& key : reported) {
    auto known = windowOfPage_.find(key);
    if ((known == windowOfPage_.end() || known->second == *active) && std::ranges::find(candidates, key) == candidates.end()) {
      candidates.push_back(key);
    }
  }
  // The page last known in the active window.
  std::optional<std::string> knownThere;
  for (const auto& [key, window] : windowOfPage_) {
    if (window == *active && state->live().contains(key)) knownThere = key;
  }
  std::optional<std::string> inFront;
  if (candidates.size() == 1) {
    inFront = candidates.front();
  } else if (knownThere && (candidates.empty() || std::ranges::find(candidates, *knownThere) != candidates.end())) {
    inFront = knownThere;
  } else {
    return;
  }
  // One window shows one page.
  std::erase_if(windowOfPage_, [&](const auto& entry) { return entry.second == *active; });
  windowOfPage_[*inFront] = *active;

  std::optional<sidebar::PageKey> key = sidebar::PageKey::from(*inFront);
  if (!key) return;
  std::shared_ptr<SidebarWindow> target = owning(*key);
  if (!target || target->state->selectedTab() == *inFront) return;
  sidebars_.setFocusedPage(*inFront);
  target->state->apply(sidebar::BridgeEvent::Focused{*key});
  if (effects_.hotKeyState() != target->state) effects_.refresh();
}

// --- The browser in front -----------------------------------------------------------

void BrowserEvents::bringToFront(const std::optional<base::Rect>& bounds, bool active, const Context& context) {
  if (effects_.paused() || !context.profileKey) return;
  std::optional<base::Rect> frame;
  if (bounds) {
    frame = screens_.convert(link_.frameAround(*bounds, std::nullopt));
  } else if (active) {
    frame = frontBrowserFrame();
  }
  sidebar::SidebarWindows& model = sidebars_.model();
  sidebar::SidebarState* live = effects_.activeState();
  // A window that still keeps the whole work area is not fitted to the
  // browser's window: the browser's window is fitted to it. Nor is a window
  // at the browser's start: a browser starts its window at a place of its
  // own (its default one, or where it last saved one), not where the user
  // put it beside the panel, so the page area stays where it was and the
  // browser's window is fitted to it.
  const std::vector<sidebar::SidebarWindows::Window> mine = model.windows(*context.profileKey);
  const bool atStart = !active && !mine.empty();
  const bool wholeArea = frame && context.profile && std::ranges::any_of(mine, [&](const auto& entry) {
                           return sidebars_.keepsWholeArea(entry.id);
                         });
  const bool keepArea = frame && context.profile && (wholeArea || atStart);
  // Nor is the first window of a profile that takes over from a window
  // kept over the whole area for a profile the sidebar no longer has (the
  // placeholder of a first start, replaced by the browser's profile the
  // user picked): it keeps that area, and the browser's window is fitted to
  // it.
  std::optional<base::Rect> inherited;
  if (frame && context.profile && mine.empty() && live) {
    const std::vector<sidebar::Profile> profiles = live->profiles();
    for (const sidebar::SidebarWindows::Window& entry : model.windows()) {
      const bool gone = std::ranges::none_of(profiles, [&](const auto& p) { return p.key == entry.profile; });
      if (gone && sidebars_.keepsWholeArea(entry.id)) inherited = entry.frame;
    }
  }
  std::optional<Change> change = model.profileInFront(*context.profileKey,
                                                      inherited ? inherited : keepArea ? std::nullopt : frame,
                                                      screens_.visibleFrames(), live ? &live->live() : nullptr, now());
  const std::optional<sidebar::SidebarWindows::WindowID> front = model.active();
  const bool frontIsMine = front && std::ranges::any_of(mine, [&](const auto& entry) { return entry.id == *front; });
  if (keepArea && !change && frontIsMine && (atStart || sidebars_.keepsWholeArea(*front))) {
    effects_.setActive(sidebars_.window(*front));
    sidebars_.wholeAreaFitted(*front);
    // As a refit would: only a window that shows none of the sidebar's
    // pages is the browser's own, to be fitted.
    const std::vector<std::string> pages = model.pages(*front);
    const bool showsPages = live && std::ranges::any_of(pages, [&](const std::string& key) {
                              return live->live().contains(key);
                            });
    std::optional<base::Rect> area = effects_.browserFrame(sidebars_.window(*front));
    if (!showsPages && area && link_.bridge()) {
      link_.toConnection(BridgeCommand{BridgeCommand::Fit{.bounds = *area}}, context.profile);
    }
    return;
  }
  if (!change) {
    effects_.setActive(sidebars_.window(model.active()));
    return;
  }
  effects_.apply({*change});
  std::optional<sidebar::SidebarWindows::WindowID> shown;
  if (const auto* opened = change->as<Change::Opened>()) shown = opened->id;
  if (const auto* fitted = change->as<Change::Fitted>()) shown = fitted->id;
  // Chrome's front window takes the page area of the window chosen for it;
  // Safari's driver places its windows itself.
  if (shown && context.profile && frame) {
    std::optional<base::Rect> area = effects_.browserFrame(sidebars_.window(shown));
    if (area && link_.bridge()) link_.toConnection(BridgeCommand{BridgeCommand::Fit{.bounds = *area}}, context.profile);
  }
}

std::optional<base::Rect> BrowserEvents::frontBrowserFrame() {
  std::optional<platform::Application> front = windowSystem_.frontApplication();
  if (!front || !BrowserLink::browsers().contains(front->identity)) return std::nullopt;
  return effects_.frontWindowFrame(front->pid);
}

// --- A new connection -----------------------------------------------------------------

void BrowserEvents::answerHello(const BridgeEvent::Hello& hello, const Context& context, SidebarWindow& target) {
  const std::optional<std::string>& profile = context.profile;
  ConnectionLog::add("hello", profile, link_.folderOf(profile), hello.browser);
  TestRecorder::log("browser-connected",
                    {{"profile", TestRecorder::hash(profile)}, {"browser", std::string(logName(context.source))}});

  if (profile && link_.bridge()) {
    postAnswer(*profile, target.id);
  } else {
    link_.flushPending(profile, effects_.activeState());
  }

  link_.writeStatus(hello.browser);
}

void BrowserEvents::postAnswer(const std::string& profile, std::optional<sidebar::SidebarWindows::WindowID> id) {
  if (!link_.bridge()) return;
  // One answer is on its way already.
  if (!helloAnswersPending_.insert(profile).second) return;
  // Answered once the hellos already queued have been handled: a host that
  // reconnects many times in a row is answered once on the connection
  // that stays, instead of filling its socket with answers.
  base::WeakPtr<BrowserEvents> alive = weak_.weak();
  loop_.post([this, alive, id, answered = profile] {
    if (!alive) return;
    helloAnswersPending_.erase(answered);
    if (!link_.bridge()) return;
    SidebarWindow* window = id ? sidebars_.window(*id) : nullptr;
    sidebar::SidebarState* state = window ? window->state.get() : effects_.activeState();
    if (!state) return;
    link_.toConnection(BridgeCommand{BridgeCommand::Ping{}}, answered);
    link_.toConnection(effects_.pauseCommand(*state), answered);
    link_.flushPending(answered, effects_.activeState());
  });
}

// --- An identity past the cap ---------------------------------------------------------

void BrowserEvents::refuse(const BridgeEvent& event, const Context& context) {
  const std::string& identity = *context.profile;
  const auto* hello = event.as<BridgeEvent::Hello>();
  const bool first = refused_.insert(identity).second;
  // Told at its hello and the first time it is refused, never at each event.
  if (!hello && !first) return;

  const std::string cap = std::to_string(sidebar::SidebarState::maxNewProfilesPerHour);
  const std::string message = "Quorvel did not add this browser profile: " + cap +
                              " new profiles were added within the last hour. Choose it as the Chrome profile "
                              "of one of your profiles in Settings › Profiles, or wait for the hour to pass.";
  base::logLine("refused browser profile " + TestRecorder::hash(identity) + ": " + message);
  if (hello) ConnectionLog::add("refused", context.profile, link_.folderOf(context.profile), hello->browser);
  if (link_.bridge()) link_.toConnection(BridgeCommand{BridgeCommand::Refused{.message = message}}, identity);

  if (toldRefusal_ || !tell_) return;
  toldRefusal_ = true;
  // The browser's text came from a peer: one short line, whatever it holds.
  std::string browser = hello ? base::escapeControl(hello->browser) : std::string("A browser");
  if (browser.size() > 80) browser = browser.substr(0, 80) + "…";
  tell_("A browser profile was not added",
        browser + " connected with a new profile, but " + cap +
            " new profiles were added within the last hour. To make room, open Settings › Profiles and choose "
            "its Chrome profile for one of your profiles; until then its pages are not shown.");
}

// --- Windows of profiles that left --------------------------------------------------

void BrowserEvents::scheduleStaleCheck(const Context& context) {
  if (effects_.paused() || !context.profileKey) return;
  // Every check runs on its own; those that ran are let go from the front.
  while (!staleChecks_.empty() && !staleChecks_.front().active()) staleChecks_.pop_front();
  base::WeakPtr<BrowserEvents> alive = weak_.weak();
  staleChecks_.push_back(loop_.schedule(staleCheckDelay, [this, alive] {
    if (alive) dropStaleWindows();
  }));
}

void BrowserEvents::dropStaleWindows() {
  if (loop_.clock().now().secondsSince(startedAt_) <= launchQuiet) return;
  std::set<std::string> connected = link_.connectedProfiles();
  std::set<std::string> keep{std::string(sidebar::SidebarState::safariProfile)};
  sidebar::SidebarState* state = effects_.activeState();
  if (state) {
    for (const sidebar::Profile& profile : state->profiles()) {
      if (profile.extensionID && connected.contains(*profile.extensionID)) keep.insert(profile.key);
    }
  }
  effects_.apply(sidebars_.model().dropStale(keep, state ? &state->live() : nullptr));
}

}  // namespace app
