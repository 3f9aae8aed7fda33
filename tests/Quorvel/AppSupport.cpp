/*
 * Runs the application delegate inside the test process and lets a test see what it did. Launching
 * builds a set of variables and services over temporary folders, then takes the delegate through
 * its start-up calls; the link made on the way is kept as a plain pointer, so the test can read
 * the recorded handoffs. Reads of saved state first wait for a running delegate's pending writes,
 * then go through a store opened with the matching key. quit() has to come before another
 * launch(), because launch() replaces objects the running delegate was built on.
 */
#include "Quorvel/AppSupport.hpp"

#include <cstdlib>

#include "Quorvel/Controller/AppEnvironment.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/KeychainKeys.hpp"

namespace testsupport {

namespace fs = std::filesystem;

base::Date AppHarness::start() { return base::Date::fromUnix(1772366400); }

AppHarness::AppHarness() : AppHarness(Options{}) {}

// system is initialised from options, not from given, which has already been moved from; this
// needs options to be declared before system in the class. The body needs options too, since
// data() picks its folder by testMode.
AppHarness::AppHarness(Options given) : options(std::move(given)), system(options.systemScreens) {
  fs::create_directories(data());
  fs::create_directories(config());
  fs::create_directories(arc());
  // Chrome's folders are read from the environment; keep the user's out.
  ::setenv("SIDEBAR_CHROME_DIR", (root / "chrome").c_str(), 1);
  // Made here as well as in launch(), so a test can write preferences through defaults() before
  // the first launch. launch() replaces the object, so a reference taken earlier is dangling
  // afterwards.
  defaults_ = std::make_unique<base::Defaults>("dev.drennick.quorvel", config());
  scripts_ = app::ScriptRunner::system();
  safariApp_ = app::SafariApp::system();
}

AppHarness::~AppHarness() {
  // The delegate must go first: defaults_, scripts_ and safariApp_ are declared after app, so the
  // implicit destruction order would drop them while the delegate still exists.
  app.reset();
  link = nullptr;
  ::unsetenv("SIDEBAR_CHROME_DIR");
}

app::AppDelegate& AppHarness::launch() {
  std::map<std::string, std::string> variables{
      {"SIDEBAR_IMPORT_DIR", arc().string()},
      {"XDG_CONFIG_HOME", config().string()},
      {"XDG_DATA_HOME", (root / "xdg-data").string()},
  };
  // A browser the application starts (for a kept command, a link) is the
  // test's own program when it set one for the process (which also makes
  // every browser count as installed), else a stand-in that does nothing:
  // never the machine's browser, while which browsers count as installed
  // stays as the machine has them.
  const char* browser = std::getenv("SIDEBAR_BROWSER_APP");
  // An empty value counts as not set and also gives /bin/true.
  variables["SIDEBAR_BROWSER_APP"] = browser && *browser ? browser : "/bin/true";
  // Without this variable the folder follows from XDG_DATA_HOME instead, which is why data() gives
  // a different path outside test mode.
  if (options.testMode) variables["SIDEBAR_DATA_DIR"] = data().string();
  if (options.headless) variables["SIDEBAR_HEADLESS"] = "1";
  if (options.screens) variables["SIDEBAR_SCREENS"] = *options.screens;
  // Holds its own copy of the map, so it stays usable after launch() returns. A name that isn't in
  // the map reads as unset even when the process environment has it.
  auto lookup = [variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  // Preferences as a new process reads them.
  defaults_ = std::make_unique<base::Defaults>("dev.drennick.quorvel", config());
  app = std::make_unique<app::AppDelegate>(app::AppEnvironment::from(lookup, root.path(), options.executable),
                                           app::AppDelegate::Services{
                                               .loop = loop,
                                               .windowSystem = system,
                                               .text = text,
                                               .defaults = *defaults_,
                                               .secrets = secrets,
                                               .scripts = options.scripts ? *options.scripts : *scripts_,
                                               .safariApp = options.safariApp ? *options.safariApp : *safariApp_,
                                               .makeLink =
                                                   [this](app::BrowserLink::Services services) {
                                                     auto made = std::make_unique<RecordingLink>(std::move(services));
                                                     // Ownership goes to the delegate with the return;
                                                     // link only observes, and has to be cleared wherever
                                                     // the delegate is dropped.
                                                     link = made.get();
                                                     return made;
                                                   },
                                               .readArcRules = options.readArcRules,
                                               .browserReads = options.readBrowsers
                                                                   ? base::OffLoopJobs::Running::onThreads
                                                                   : base::OffLoopJobs::Running::atOnce,
                                               .readBrowsers = options.readBrowsers,
                                           });
  app->willFinishLaunching();
  app->didFinishLaunching();
  // With no readBrowsers given, the browser reading runs at once but delivers its result on the
  // next loop turn, so this turn is what brings it in.
  loop.runPending();
  // Relies on the delegate having called makeLink by now, as link is null until then. Clearing
  // keeps start-up handoffs out of the test's first take().
  link->handed.clear();
  return *app;
}

void AppHarness::quit() {
  if (!app) return;
  app->terminate();
  app.reset();
  link = nullptr;
  // Runs what was still queued after the delegate is gone, so late callbacks happen here and not
  // in the next launch.
  loop.runPending();
}

sidebar::Store AppHarness::store() const {
  if (!options.testMode) {
    // Shares the secrets object the delegate gets, so a key either side puts there is found by the
    // other.
    return sidebar::Store(data(), std::make_shared<sidebar::KeychainKeys>(secrets, "Drennick", std::nullopt));
  }
  return sidebar::Store(data(), std::make_shared<sidebar::FileKeys>(data() / "dev.key"));
}

std::optional<sidebar::SavedState> AppHarness::saved() const {
  // Without the wait, the load could read a file that is older than the delegate's last save.
  if (app) keeperOf(*app).waitForWrites();
  auto loaded = store().load();
  // A failed load marks the test as failed but lets it run on, so the caller gets nullopt and must
  // not dereference it blindly.
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.message());
  if (!loaded.ok()) return std::nullopt;
  return loaded.value();
}

void AppHarness::writeSaved(const sidebar::SavedState& state) const {
  auto written = store().save(state, start());
  // ASSERT_TRUE needs a void function and leaves only this one; the calling test goes on after a
  // failed save.
  ASSERT_TRUE(written.ok()) << written.message();
}

std::string AppHarness::stateBytes() const {
  if (app) keeperOf(*app).waitForWrites();
  return contentOf(data() / "state.bin");
}

bool RecordingLink::send(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state) {
  // Noted before the base class is called, so anything it hands on through the other overrides
  // comes later in the list.
  handed.push_back(Handoff{.to = Handoff::To::send, .command = command});
  return answer ? *answer : BrowserLink::send(command, state);
}

void RecordingLink::toConnection(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile) {
  handed.push_back(Handoff{.to = Handoff::To::connection, .command = command, .profile = profile});
  BrowserLink::toConnection(command, profile);
}

void RecordingLink::launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                                  const std::optional<std::string>& folder) {
  handed.push_back(Handoff{.to = Handoff::To::launch, .command = command, .profile = profile, .folder = folder});
  BrowserLink::launchBrowser(command, profile, folder);
}

void RecordingLink::flushPending(const std::optional<std::string>& profile, const sidebar::SidebarState* state) {
  handed.push_back(Handoff{.to = Handoff::To::flushPending, .profile = profile});
  BrowserLink::flushPending(profile, state);
}

int LogLines::count(std::string_view prefix) const {
  int n = 0;
  for (const std::string& line : lines) n += line.starts_with(prefix) ? 1 : 0;
  return n;
}

sidebar::SavedState stateWithSpaces(const std::vector<std::pair<std::string, std::string>>& spaces,
                                    const std::vector<std::string>& todayTabs) {
  sidebar::SavedState state;
  int n = 0;
  for (const auto& [title, profile] : spaces) {
    state.layout.spaces.push_back(sidebar::Space{.id = "SPACE-" + std::to_string(++n), .title = title, .profile = profile});
  }
  for (const std::string& tab : todayTabs) {
    state.layout.spaces.front().today.push_back(
        sidebar::Node{.id = tab, .kind = sidebar::Node::Kind::tab, .title = tab, .url = "https://example.com/" + tab});
  }
  return state;
}

}  // namespace testsupport
