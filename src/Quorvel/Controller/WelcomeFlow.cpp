/*
 * Drives the welcome window from the launch decision to the stored result. open() gathers what
 * Chrome, Arc and Safari offer into a model, shows it and starts a timer that keeps the model's
 * view of Chrome current; the window reports back through the actions built in makeActions(). The
 * model and the sidebar state are held weakly here, so callbacks lock them and do nothing once
 * they are gone. finish() ends a run: it stops the timer, lets go of the model and writes the
 * preferences, while a page saved earlier lets the next launch resume.
 */
#include "Quorvel/Controller/WelcomeFlow.hpp"

#include <algorithm>

#include "Base/Log.hpp"
#include "Quorvel/Controller/BrowserLink.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Controller/SidebarWindowList.hpp"
#include "Quorvel/Controller/StateKeeper.hpp"
#include "Quorvel/Onboarding/SafariAccess.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "SidebarCore/FirstRun.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

using sidebar::OnboardingPage;

namespace {

constexpr std::string_view doneKey = sidebar::preference::onboardingDone;
constexpr std::string_view pageKey = sidebar::preference::onboardingPage;
constexpr std::string_view seenKey = sidebar::preference::whatsNewSeen;
constexpr std::string_view remindKey = sidebar::preference::onboardingRemindExtension;

// The Chrome folders the sidebar's profiles are linked to.
std::set<std::string> linkedFolders(const sidebar::SidebarState& state) {
  std::set<std::string> folders;
  for (const sidebar::Profile& profile : state.profiles()) {
    if (profile.chromeFolder) folders.insert(*profile.chromeFolder);
  }
  return folders;
}

std::vector<std::pair<std::string, std::string>> pairsOf(const std::vector<ChromeProfiles::Info>& profiles) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const ChromeProfiles::Info& profile : profiles) pairs.emplace_back(profile.folder, profile.name);
  return pairs;
}

}  // namespace

WelcomeFlow::WelcomeFlow(Parts parts)
    : loop_(parts.loop),
      defaults_(parts.defaults),
      environment_(parts.environment),
      sidebars_(parts.sidebars),
      keeper_(parts.keeper),
      screens_(parts.screens),
      link_(parts.link),
      showSettings_(std::move(parts.showSettings)),
      loginItem_(std::move(parts.loginItem)),
      finished_(std::move(parts.finished)),
      window_(std::make_unique<OnboardingWindow>(parts.windowContext,
                                                 parts.environment.headless ? Headless::yes : Headless::no)) {
  // The window keeps this callback, so it carries a weak handle and answers with no screen once
  // the flow is gone.
  base::WeakPtr<WelcomeFlow> alive = weak_.weak();
  window_->screen = [this, alive]() -> std::optional<base::Rect> {
    if (!alive) return std::nullopt;
    return screen();
  };
  actions_ = makeActions();
  // The windows reach the actions through the shared context; the member is kept as well because
  // makePlan() passes it to the model.
  parts.windowContext.actions.welcome = actions_;
}

WelcomeFlow::~WelcomeFlow() {
  // Invalidated first, so that a callback still held elsewhere finds its handle empty from here
  // on.
  weak_.invalidate();
  timer_.cancel();
}

std::optional<base::Rect> WelcomeFlow::screen() const {
  SidebarWindow* active = sidebars_.active();
  if (!active) return std::nullopt;
  std::optional<sidebar::SidebarWindows::Window> record = sidebars_.model().window(active->id);
  if (!record) return std::nullopt;
  const std::vector<Display> screens = screens_.all();
  if (screens.empty()) return std::nullopt;
  const Display* best = &screens.front();
  // Starts below zero so that even a screen without overlap (width 0) is taken at first; the
  // strict comparison below then keeps the earlier screen on a tie.
  double widest = -1;
  for (const Display& display : screens) {
    const base::Rect& a = display.frame;
    const base::Rect& b = record->frame;
    const bool meet = a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    // Only the horizontal overlap is weighed. A window from x 1800 to 2100 across screens 0 to
    // 1920 and 1920 to 3840 overlaps them by 120 and 180, so the second one wins.
    const double width = meet ? std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX()) : 0;
    if (width > widest) {
      widest = width;
      best = &display;
    }
  }
  return best->visibleFrame;
}

void WelcomeFlow::showIfNeeded() {
  // The launch never reopens a finished onboarding, so the extension
  // reminder plays no part here.
  std::optional<OnboardingPage> saved;
  if (std::optional<std::int64_t> raw = defaults_.intValue(pageKey)) saved = sidebar::onboardingPage(*raw);
  const sidebar::FirstRun::Decision decision = sidebar::FirstRun::decide({
      .hasSavedState = !keeper_.firstRun(),
      .finished = defaults_.boolValue(doneKey).value_or(false),
      .savedPage = saved,
      .whatsNewSeen = defaults_.boolValue(seenKey).value_or(false),
      .remindExtension = false,
  });
  switch (decision.kind) {
    case sidebar::FirstRun::Decision::Kind::onboarding:
      open(decision.page);
      return;
    case sidebar::FirstRun::Decision::Kind::whatsNew:
      window_->showWhatsNew(ChromeProfiles::soleBrowserName(chrome.browsers()));
      return;
    case sidebar::FirstRun::Decision::Kind::nothing:
      return;
  }
}

void WelcomeFlow::open(OnboardingPage requested) {
  std::shared_ptr<sidebar::SidebarState> state;
  // The active window's state is preferred, since the profiles and Spaces set up here go into it;
  // without a window the keeper's first state serves, and with neither nothing opens.
  if (SidebarWindow* active = sidebars_.active()) {
    state = active->state;
  } else {
    state = keeper_.firstState();
  }
  if (!state) return;
  base::WeakPtr<WelcomeFlow> alive = weak_.weak();

  // Chrome.
  const bool hasChrome = chrome.installed();
  std::vector<ChromeProfiles::Info> chromeProfiles;
  std::vector<const ChromeProfiles::Browser*> browsers;
  if (hasChrome) {
    browsers = chrome.browsers();
    chromeProfiles = ChromeProfiles::offered(chrome.profiles(), browsers);
  }

  // Arc: a folder that cannot be read, or holds no Space, counts as none.
  std::optional<sidebar::ArcLayout> arc;
  sidebar::ArcImport::ReadReport read;
  if (base::Result<sidebar::ArcLayout> loaded = sidebar::ArcImport::load(environment_.arcFolder, &read);
      loaded.ok() && !loaded.value().spaces.empty()) {
    arc = loaded.value();
  }

  sidebar::Onboarding flow(
      {.hasChrome = hasChrome, .hasArc = arc.has_value(), .hasSafari = SafariAccess::available}, requested);
  auto model = std::make_shared<OnboardingModel>(flow, hasChrome, chromeProfiles, std::nullopt, defaults_);
  model->setBrowsers(std::move(browsers));
  // Posted work and the timer hold the model weakly, so they cannot keep it alive after its window
  // has closed. The local shared pointer holds it until show() takes it over.
  std::weak_ptr<OnboardingModel> weakModel = model;
  model_ = model;
  state_ = state;
  // Kept beyond this call because makePlan() runs again when the Arc page is reached, and it works
  // from this one reading of Arc's folder.
  arc_ = std::move(arc);
  arcMovedUp_ = read.movedUp;

  // A sidebar set up before starts with exactly its linked profiles picked.
  const std::set<std::string> linked = linkedFolders(*state);
  // With nothing linked, the picks the model made for itself stay as they are.
  if (!linked.empty()) {
    std::set<std::string> picked;
    for (const ChromeProfiles::Info& profile : chromeProfiles) {
      if (linked.contains(profile.folder)) picked.insert(profile.folder);
    }
    model->setPicked(std::move(picked));
  }
  makePlan(*model);

  loop_.post([weakModel] {
    // Only a definite true changes the model; with another answer its Safari state stays as it
    // was.
    if (SafariAccess::check(false) != true) return;
    if (std::shared_ptr<OnboardingModel> later = weakModel.lock()) {
      later->setSafari(OnboardingModel::SafariPermission::allowed);
    }
  });
  std::set<std::string> installed;
  for (const auto& [id, folder] : link_.profileFolders()) installed.insert(folder);
  model->setInstalled(std::move(installed));

  window_->show(model);
  // Taken from the flow rather than from the requested page, so the saved page is the one the flow
  // really stands on.
  defaults_.set(pageKey, sidebar::rawValue(model->flow().page));
  // Opened straight on the preferences (a start that resumes there): the
  // page is shown, so its picks count when finishing.
  if (model->flow().page == OnboardingPage::preferences) model->setSawPreferences(true);
  // The same step pageChanged takes for the done page, needed here when the window opens on it.
  if (model->flow().page == OnboardingPage::done) reportLogin(*model);

  // hasChrome and linked are copied as they were at opening, and refresh() relies on that: linking
  // profiles during this run does not turn it into a later setup.
  timer_ = loop_.every(refreshInterval, [this, alive, weakModel, hasChrome, linked] {
    if (!alive) return;
    if (std::shared_ptr<OnboardingModel> current = weakModel.lock()) refresh(*current, hasChrome, linked);
  });
}

// Compares by identity, so a model from an earlier opening, or one already finished, gives null.
// The returned pointer also keeps the model alive while the caller works on it.
std::shared_ptr<OnboardingModel> WelcomeFlow::openModel(const OnboardingModel& model) const {
  std::shared_ptr<OnboardingModel> current = model_.lock();
  return current.get() == &model ? current : nullptr;
}

void WelcomeFlow::makePlan(OnboardingModel& model) {
  std::shared_ptr<sidebar::SidebarState> owner = state_.lock();
  // Once the import is done the plan is left alone: rebuilding it would set the Arc layout against
  // a sidebar that already contains it.
  if (!arc_ || !owner || model.imported()) return;
  model.setPlan(sidebar::ArcImportPlan(*arc_, owner->layout(), model.planTargets(actions_), arcMovedUp_));
}

void WelcomeFlow::reportLogin(OnboardingModel& model) {
  // Test mode leaves the login item alone.
  if (environment_.testing) return;
  platform::LoginItem item = loginItem_();
  // The login item is changed only if the user saw the pick; otherwise the page just reports how
  // the item stands.
  if (model.sawPreferences()) {
    base::Status changed = item.setEnabled(model.openAtLogin());
    if (!changed) base::logLine("couldn't change the login item: " + changed.message());
  }
  using Result = OnboardingModel::LoginResult;
  // The item is asked again rather than trusting the change. If the pick was on and the item is
  // still off, the result is failed; if the pick was off or never shown, it is doesNotOpen.
  if (item.enabled()) {
    model.setLogin(Result::opens);
  } else if (model.sawPreferences() && model.openAtLogin()) {
    model.setLogin(Result::failed);
  } else {
    model.setLogin(Result::doesNotOpen);
  }
}

WelcomeActions WelcomeFlow::makeActions() {
  base::WeakPtr<WelcomeFlow> alive = weak_.weak();
  WelcomeActions actions;
  // The done page says what the login pick really did, so the pick is
  // applied when that page is reached (finishing applies it once more, in
  // case it changed since).
  actions.pageChanged = [this, alive](OnboardingModel& model) {
    if (!alive) return;
    const OnboardingPage page = model.flow().page;
    defaults_.set(pageKey, sidebar::rawValue(page));
    if (page == OnboardingPage::arc) makePlan(model);
    if (page == OnboardingPage::preferences) model.setSawPreferences(true);
    if (page == OnboardingPage::done) reportLogin(model);
  };
  actions.addExtension = [this, alive](const std::string& folder) {
    if (alive) chrome.open(sidebar::ChromeHelper::storeURL(), folder);
  };
  actions.applyChrome = [this, alive](OnboardingModel& model) {
    std::shared_ptr<sidebar::SidebarState> owner = state_.lock();
    if (!alive || !owner) return;
    const std::vector<ChromeProfiles::Info> picked = model.pickedProfiles();
    // The picked profiles are set up before the loop below reports extensions for their folders,
    // so each report concerns a folder the sidebar has been told about.
    owner->setUpChromeProfiles(pairsOf(picked));
    // Extensions already known in those profiles are linked at once.
    const std::map<std::string, std::string> folders = link_.profileFolders();
    for (const auto& [id, folder] : folders) {
      const bool pickedFolder = std::any_of(picked.begin(), picked.end(),
                                            [&](const ChromeProfiles::Info& p) { return p.folder == folder; });
      if (pickedFolder) (void)owner->chromeConnected(id, folder, std::nullopt);
    }
  };
  actions.importArc = [this, alive](OnboardingModel& model, const sidebar::ArcImportPlan& plan) {
    std::shared_ptr<sidebar::SidebarState> owner = state_.lock();
    if (!alive || !owner) return 0;
    std::set<std::string> targets;
    for (const sidebar::ArcImportPlan::Choice& choice : plan.selected()) targets.insert(choice.target);
    // Also a profile left unpicked that the import falls back to is set up,
    // so its Spaces have a browser.
    std::vector<ChromeProfiles::Info> used;
    for (const ChromeProfiles::Info& profile : model.chromeProfiles()) {
      // Choices name their targets by profile key, not by folder, so each folder is translated
      // before the lookup.
      if (targets.contains(owner->profileKeyForChromeFolder(profile.folder))) used.push_back(profile);
    }
    owner->setUpChromeProfiles(pairsOf(used));
    // Other windows keep showing their Space, though the import may remove
    // placeholder Spaces and shift positions.
    struct Shown {
      std::weak_ptr<sidebar::SidebarState> state;
      std::optional<std::string> space;
      std::string profile;
    };
    std::vector<Shown> others;
    for (const std::shared_ptr<SidebarWindow>& window : sidebars_.all()) {
      // Windows sharing the owner's state are not recorded, so the Space the import leaves
      // selected there stays selected.
      if (window->state == owner) continue;
      const sidebar::Space* space = window->state->space();
      // The id is remembered rather than the position, because positions are what the import may
      // shift. The profile is the fallback if that Space is removed.
      others.push_back({window->state, space ? std::optional(space->id) : std::nullopt, window->profile});
    }
    const int added = owner->importArc(plan.result());
    for (const Shown& shown : others) {
      std::shared_ptr<sidebar::SidebarState> other = shown.state.lock();
      if (!other) continue;
      const std::vector<sidebar::Space>& spaces = other->layout().spaces;
      auto byId = std::find_if(spaces.begin(), spaces.end(),
                               [&](const sidebar::Space& s) { return shown.space && s.id == *shown.space; });
      auto byProfile = std::find_if(spaces.begin(), spaces.end(),
                                    [&](const sidebar::Space& s) { return s.profile == shown.profile; });
      // The same Space is preferred wherever it now stands: one that moved from position 3 to 2 is
      // selected at 2. If it is gone, the first Space of the window's profile is taken, and if
      // there is none the selection is not touched.
      if (byId != spaces.end()) {
        other->selectSpaceAt(static_cast<int>(byId - spaces.begin()));
      } else if (byProfile != spaces.end()) {
        other->selectSpaceAt(static_cast<int>(byProfile - spaces.begin()));
      }
    }
    return added;
  };
  actions.allowSafari = [this, alive](OnboardingModel& model) {
    std::shared_ptr<OnboardingModel> current = openModel(model);
    if (!alive || !current) return;
    // Set before the request is posted, so this action returns with the model already showing that
    // an answer is awaited.
    current->setSafari(OnboardingModel::SafariPermission::asking);
    std::weak_ptr<OnboardingModel> weakModel = current;
    loop_.post([weakModel] {
      const bool granted = SafariAccess::request();
      if (std::shared_ptr<OnboardingModel> later = weakModel.lock()) {
        later->setSafari(granted ? OnboardingModel::SafariPermission::allowed
                                 : OnboardingModel::SafariPermission::denied);
      }
    });
  };
  actions.finish = [this, alive](OnboardingModel& model, WelcomeExit exit) {
    // Held while finishing: closing the window lets go of the model.
    std::shared_ptr<OnboardingModel> current = openModel(model);
    if (!alive || !current) return;
    // Locked before finish(), which closes the window and runs the finished callback, so that the
    // settings still have a state to open with.
    std::shared_ptr<sidebar::SidebarState> owner = state_.lock();
    finish(current, Closing::no);
    if (exit == WelcomeExit::toSettings && owner) showSettings_(owner);
  };
  // Closing the window by its close button drops the model before this
  // runs; the window holds it for the call.
  actions.closed = [this, alive](OnboardingModel& model) {
    if (!alive) return;
    if (std::shared_ptr<OnboardingModel> current = openModel(model)) finish(current, Closing::yes);
  };
  actions.keyForFolder = [this, alive](const std::string& folder) {
    std::shared_ptr<sidebar::SidebarState> owner = alive ? state_.lock() : nullptr;
    // Without a sidebar state the folder itself stands in as the key, so the caller still gets a
    // distinct value for each folder.
    return owner ? owner->profileKeyForChromeFolder(folder) : folder;
  };
  actions.whatsNew = [this, alive](WhatsNewChoice choice) {
    if (!alive) return;
    // Closed before the tour opens, because open() shows its pages in this same window. Either
    // choice marks the news as seen.
    window_->close();
    defaults_.set(seenKey, true);
    if (choice == WhatsNewChoice::tour) open(OnboardingPage::tourSidebar);
  };
  return actions;
}

void WelcomeFlow::refresh(OnboardingModel& model, bool hadChrome, const std::set<std::string>& linkedAtOpening) {
  sidebar::BridgeServer* server = link_.bridge();
  // Without a bridge server the pass ends here, so the installed, running and profile details keep
  // their last values too.
  if (!server) return;
  const std::set<std::string> ids = server->connectedProfiles();
  const std::map<std::string, std::string> found = chrome.folders ? chrome.folders() : link_.scanFolders();
  // Merged before the ids are resolved below, so an extension whose folder is first found in this
  // pass can count as connected in the same pass.
  link_.mergeFolders(found);

  std::set<std::string> installed;
  for (const auto& [id, folder] : found) installed.insert(folder);
  model.setInstalled(std::move(installed));
  model.setChromeRunning(chrome.running());
  std::set<std::string> connected;
  const std::map<std::string, std::string>& folders = link_.profileFolders();
  for (const std::string& id : ids) {
    // The server knows profiles by id and the model by folder. An id without a known folder is
    // left out until a later pass finds one.
    if (auto at = folders.find(id); at != folders.end()) connected.insert(at->second);
  }
  model.setConnected(connected);

  // A flow opened without Chrome was built without it, so its profile list is not filled in while
  // the window is open.
  if (!hadChrome) return;
  std::vector<ChromeProfiles::Info> list = chrome.profiles();
  // A connected extension proves that its profile exists even if the listing lacks it. Such a
  // profile is added with its folder as its name.
  for (const std::string& folder : connected) {
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const ChromeProfiles::Info& p) { return p.folder == folder; });
    if (listed) continue;
    // Listed under the browser whose folders it lies in.
    const auto located = ChromeProfiles::locate(folder);
    list.push_back({.folder = folder,
                    .name = folder,
                    .browser = located ? std::string(located->first->id) : std::string()});
  }
  // An empty listing does not replace the profiles already shown.
  if (list.empty()) return;
  // Worked out before setChromeProfiles(), which replaces the list this compares against;
  // afterwards nothing would look new.
  std::set<std::string> fresh;
  for (const ChromeProfiles::Info& profile : list) {
    const std::vector<ChromeProfiles::Info>& known = model.chromeProfiles();
    const bool had = std::any_of(known.begin(), known.end(),
                                 [&](const ChromeProfiles::Info& p) { return p.folder == profile.folder; });
    if (!had) fresh.insert(profile.folder);
  }
  model.setChromeProfiles(list);
  // Only a first setup of Chrome picks the profiles that appear.
  if (linkedAtOpening.empty() && !fresh.empty()) {
    // New profiles are added to the present picks. If the model knew Default and the list now also
    // has Profile 1, Profile 1 becomes picked, while a Default the user had unpicked stays
    // unpicked.
    std::set<std::string> picked = model.picked();
    picked.insert(fresh.begin(), fresh.end());
    model.setPicked(std::move(picked));
  }
}

void WelcomeFlow::finish(const std::shared_ptr<OnboardingModel>& model, Closing closing) {
  // The model lives until the loop's next turn: finishing runs inside its
  // own actions, which closing the window would otherwise free under them.
  loop_.post([model] {});
  timer_.cancel();
  timer_ = base::Timer();
  // Once only: a close that follows a finish is no second finish.
  model_.reset();

  defaults_.set(doneKey, true);
  defaults_.set(seenKey, true);
  // The saved page serves only to resume an unfinished run, so it goes once the run counts as
  // done.
  defaults_.remove(pageKey);

  // Written only if the preferences page was shown; otherwise the model's initial values would
  // overwrite settings the user never got to see here.
  if (model->sawPreferences()) {
    defaults_.set(sidebar::preference::searchEngine, model->engine());
    defaults_.set(sidebar::preference::archiveAfterHours, model->archiveAfter());
    // No update framework: automatic updates have no setting to write.
    if (!environment_.testing) {
      base::Status changed = loginItem_().setEnabled(model->openAtLogin());
      (void)changed;  // a failure is not the user's concern here
    }
  }
  // The reminder needs all four conditions: storeLive() is false, a profile was picked, and the
  // extension is neither connected nor installed anywhere. A single folder with the extension is
  // enough to leave it unset.
  if (!model->storeLive() && !model->pickedProfiles().empty() && model->connected().empty() &&
      model->installed().empty()) {
    defaults_.set(remindKey, true);
  }
  // With Closing::yes the window is already on its way out. The callback comes last, when the
  // settings are written and the model has been let go.
  if (closing == Closing::no) window_->close();
  if (finished_) finished_();
}

}  // namespace app
