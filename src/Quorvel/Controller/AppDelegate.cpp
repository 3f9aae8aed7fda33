#include "Quorvel/Controller/AppDelegate.hpp"

#include <execinfo.h>
#include <signal.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Platform/ApplicationIdentity.hpp"
#include "Platform/DesktopServices.hpp"
#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "SidebarCore/DefaultsMigration.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/KeychainKeys.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// The key file of test mode, and the legacy key that the key store adopts.
constexpr std::string_view keyFileName = "dev.key";
// The key store's service name.
constexpr std::string_view keychainService = "Drennick";
// How many call-stack frames a quit request logs in test mode.
constexpr int quitFrames = 25;

std::shared_ptr<sidebar::KeyProvider> keysFor(const AppEnvironment& environment,
                                              std::shared_ptr<base::SecretStore> secrets,
                                              std::shared_ptr<const base::Clock> clock) {
  fs::path keyFile = environment.folder / keyFileName;
  if (environment.testing) return std::make_shared<sidebar::FileKeys>(keyFile, std::move(clock));
  return std::make_shared<sidebar::KeychainKeys>(std::move(secrets), std::string(keychainService), keyFile);
}

// The browsers whose windows panels follow: test runs follow only the browser
// they start themselves.
std::set<std::string> stackedBrowsers(const AppEnvironment& environment) {
  if (environment.testing) return {std::string(platform::identity::chromeForTesting)};
  return AppDelegate::browsers();
}

// A number in its shortest exact form, always with a fractional part for
// whole numbers ("257.0", "0.5").
std::string decimal(double value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc{}) return "nan";
  std::string out(text, end);
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

std::string describeFrame(const base::Rect& r) {
  return "(" + decimal(r.x()) + ", " + decimal(r.y()) + ", " + decimal(r.width()) + ", " + decimal(r.height()) +
         ")";
}

}  // namespace

std::shared_ptr<const base::Clock> AppDelegate::clockHandle() const {
  // The loop's clock lives as long as the loop, which outlives the delegate
  // and everything it makes.
  return std::shared_ptr<const base::Clock>(std::shared_ptr<void>(), &loop_.clock());
}

// --- Creation ---------------------------------------------------------------

AppDelegate::AppDelegate(AppEnvironment environment, Services services)
    : environment_(std::move(environment)),
      loop_(services.loop),
      windowSystem_(services.windowSystem),
      defaults_(services.defaults),
      windowContext_(services.windowSystem, services.loop, services.text, services.reduceMotion),
      screens_(services.windowSystem, environment_.testScreens),
      keeper_(services.loop, environment_.folder, keysFor(environment_, services.secrets, clockHandle()),
              environment_.arcFolder,
              [this] {
                saveLayout();
                saveNow();
              },
              [this](const std::string& title, const std::string& body) {
                // Test runs never reach the desktop; the log has the same news.
                if (!testing()) platform::DesktopServices::notify(title, body);
              },
              std::move(services.readArcRules)),
      stacker_(services.windowSystem, services.loop, screens_, stackedBrowsers(environment_),
               PanelStacker::Panels{
                   .open = [this]() -> const WindowList& { return sidebars_.all(); },
                   .pageFrame = [this](const SidebarWindow& window) { return browserFrame(&window); },
               }),
      visibility_(services.windowSystem, services.loop, screens_, stacker_, windowContext_, environment_.headless,
                  PanelVisibility::Sidebars{
                      .open = [this]() -> const WindowList& { return sidebars_.all(); },
                      .active = [this] { return activeWindow(); },
                      .keyboard = [this] { return keyboardWindow(); },
                      .paused = [this] { return pausing_.paused(); },
                      .pageArea = [this](const SidebarWindow& window) { return pageAreaOf(window); },
                      .safariInFront = [this](const base::Rect& frame) { safariInFront(frame); },
                      .shortcuts = [this](const std::shared_ptr<sidebar::SidebarState>& state) {
                        return shortcuts(state);
                      },
                      .newTab = [this] { showCommandBar(CommandBarTarget::newTab); },
                  }) {
  BrowserLink::Services linkServices{
      .loop = loop_,
      .scripts = services.scripts,
      .safariApp = services.safariApp,
      .folder = environment_.folder,
      .testing = environment_.testing,
      .browserApp = environment_.browserApp,
      .frames =
          {
              .frameAt = [&stacker = stacker_](const base::Rect& inside) { return stacker.frameAt(inside); },
              .newWindow = [&system = windowSystem_] { return system.expectedDecoration(); },
          },
  };
  link_ = services.makeLink ? services.makeLink(std::move(linkServices))
                            : std::make_unique<BrowserLink>(std::move(linkServices));
  makeEvents(services.browserReads, services.readBrowsers);
  welcome_ = std::make_unique<WelcomeFlow>(WelcomeFlow::Parts{
      .loop = loop_,
      .defaults = defaults_,
      .windowContext = windowContext_,
      .environment = environment_,
      .sidebars = sidebars_,
      .keeper = keeper_,
      .screens = screens_,
      .link = *link_,
      .showSettings =
          [this](std::shared_ptr<sidebar::SidebarState> state) { showSettings(std::move(state), std::nullopt); },
      .loginItem = [this] { return loginItem(); },
      .finished =
          [this] {
            // Shortcuts found held while the welcome flow was open are told now,
            // once it is over, not at the next start.
            tellTakenShortcuts();
          },
  });
  if (environment_.browserApp) {
    welcome_->chrome.open = [program = *environment_.browserApp](const std::string& address,
                                                                   const std::string& folder) {
      ChromeProfiles::open(address, folder, program);
    };
  }
  windowContext_.defaults = &defaults_;
  wireViewActions();
  wirePlacements();
  windowContext_.keyEquivalent = [this](const platform::KeyEvent& event, WindowHost& where) {
    return keyEquivalent(event, where);
  };
  ConnectionLog::attach(environment_.folder, clockHandle());
  TestRecorder::attach(environment_.folder, defaults_, clockHandle());
  if (!testing()) {
    sidebar::DefaultsMigration::run(defaults_.persistentDomain(sidebar::DefaultsMigration::oldDomain), defaults_);
  }
}

AppDelegate::~AppDelegate() {
  weak_.invalidate();
  windowContext_.keyEquivalent = nullptr;
  ConnectionLog::detach();
  TestRecorder::detach();
  link_->stop();
}

// --- Launch -------------------------------------------------------------------

void AppDelegate::willFinishLaunching() {
  if (!testing()) return;
  closingLogger_ = windowContext_.windowWillClose.connect([](const WindowHost& window) {
    base::logLine(base::testLogPrefix,
                  "window closing: '" + window.title() + "' " + describeFrame(window.frame()));
  });
}

void AppDelegate::didFinishLaunching() {
  // There is no Dock on this desktop, so no activation policy to choose:
  // headless runs show nothing because their panels are transparent.
  ::signal(SIGPIPE, SIG_IGN);
  registerChromeHelper();
  // No update framework: the bundle carries no update key.
  safari().paused = pausing_.paused();

  followWindowSystem();
  if (!headless()) registerPauseKey();

  const std::shared_ptr<sidebar::SidebarState>& state = firstState();
  nameProfilesAfterInstalledBrowser();
  ConnectionLog::add("app started");
  link_->readFolders(*state);
  recordScreens();
  restoreSidebars(state);
  logFirstFrame();

  if (!headless()) {
    base::WeakPtr<AppDelegate> alive = weak();
    frontObserver_ = windowSystem_.frontApplicationChanged.connect([this, alive] {
      if (!alive) return;
      std::optional<platform::Application> front = windowSystem_.frontApplication();
      std::string identity = front ? front->identity : std::string();
      if (browsers().contains(identity)) restack(sidebars_.all(), Reorder::ifCovered, now());
    });
  }

  startBridge();
  observeFront();
  refresh();

  if (!headless() && !pausing_.paused()) {
    if (SidebarWindow* window = activeWindow()) {
      window->panel().orderFront();
      window->panel().makeKey();
    }
  }
  showWelcomeIfNeeded();
}

void AppDelegate::nameProfilesAfterInstalledBrowser() {
  const WelcomeFlow::Chrome& chrome = welcome_->chrome;
  std::vector<const ChromeProfiles::Browser*> installed;
  if (chrome.installed()) installed = chrome.browsers();
  if (const std::shared_ptr<sidebar::SidebarState>& state = firstState()) {
    state->data().setProfileNaming(ChromeProfiles::profileNaming(installed));
  }
}

// The test log's mark of when the start is over for the user: the active
// panel's first image, with how many rows its Space shows.
void AppDelegate::logFirstFrame() {
  SidebarWindow* first = activeWindow();
  if (!first) return;
  std::weak_ptr<SidebarWindow> weak = held(first);
  firstFrame_ = first->panel().host().presented.connect([this, weak, logged = false]() mutable {
    std::shared_ptr<SidebarWindow> window = weak.lock();
    if (logged || !window) return;
    logged = true;
    const sidebar::Space* space = window->state->space();
    const std::size_t rows = space ? space->pinned.size() + space->today.size() : 0;
    TestRecorder::log("first-frame", {{"window", std::to_string(window->id)}, {"rows", std::to_string(rows)}});
  });
}

// --- Reopen -------------------------------------------------------------------

bool AppDelegate::shouldHandleReopen() {
  if (pausing_.paused()) {
    togglePause();
    return false;
  }
  SidebarWindow* window = activeWindow();
  bool wasHidden = window && (window->visibility.closed || window->visibility.manuallyHidden ||
                              window->visibility.paused);
  if (window) window->visibility.reopen();
  sidebar::EdgeTrigger trigger = edge();
  trigger.reset();
  setEdge(trigger);
  refresh();
  if (wasHidden) placeBrowserWindows(nullptr);
  return false;
}

// --- Quitting -----------------------------------------------------------------

void AppDelegate::terminate() {
  if (testing()) {
    base::logLine(base::testLogPrefix, "QUIT requested");
    void* frames[quitFrames];
    int count = ::backtrace(frames, quitFrames);
    if (char** names = ::backtrace_symbols(frames, count)) {
      for (int i = 0; i < count; ++i) base::logLine(base::testLogPrefix, names[i]);
      std::free(names);
    }
  }
  willTerminate();
  loop_.quit();
}

void AppDelegate::willTerminate() {
  if (sidebars_.quitting()) return;
  sidebars_.setQuitting();
  link_->stop();
  keeper_.cancelSave();
  saveLayout();
  if (sidebar::SidebarState* state = activeState()) save(*state);
  // Quitting waits for the last write.
  keeper_.finishWrites();
}

// --- The native-messaging manifest ---------------------------------------------

void AppDelegate::registerChromeHelper() {
  // An extension the user allowed without rebuilding is looked for in the
  // browsers' profile folders like ours, in every run.
  std::vector<std::string> added = NativeHostManifests::addedIDs(defaults_, environment_.extensionIDs);
  link_->setAddedExtensionIDs(added);
  // Only the installed layout, with the host beside the application, has a
  // host for a browser to start; test runs never touch the user's browsers.
  if (!environment_.hostExecutable || testing()) return;
  // Always the user's own browser folders, whatever SIDEBAR_CHROME_DIR says.
  manifests_ = std::make_unique<NativeHostManifests>(
      loop_, environment_.hostExecutable->string(), ChromeProfiles::installationsUnder(environment_.configFolder),
      std::move(added));
  manifests_->start();
}

}  // namespace app
