// Browser events, already parsed, handed to the controller the way the
// running application gets them: the loop turns once every 100 events (as it
// does between the socket's reads), so what the events leave for the turn
// (views, stacking, saves scheduled) is timed with them. The loop's virtual
// clock moves with the wall clock at each turn, so what is paced by time
// (a frame every 1/60 s, the save) comes as often as it would in the
// running application. The delegate runs headless on the in-memory window
// system and virtual time, over a sidebar
// of 5,000 live tabs in Spaces of 20, 200 or 2,000 Today tabs each, one
// Chrome profile bound to its extension in a real user-data folder: a
// "Local State" listing the profile and extension storage holding its
// identity, so every event goes through the binding of a known folder.
// Goal: at least 100,000 events a second (500,000 aimed at), alike for
// every length of Today.
//
// Events that change the window arrangement write the preferences file each
// time, which takes milliseconds: those run a fixed number of iterations.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "HeadlessApp.hpp"
#include "Base/Check.hpp"
#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "SidebarCore/BridgeWire.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppInside.hpp"
#include "UI/FixedTextEngine.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kTabs = 5000;
// Events between two turns of the loop.
constexpr int kTurnEvery = 100;
const std::string kIdentity = "0b6f7c1e-2a3d-4e5f-8a9b-0c1d2e3f4a5b";

// A page key the benchmark knows to be usable.
sidebar::PageKey page(const std::string& text) {
  std::optional<sidebar::PageKey> key = sidebar::PageKey::from(text);
  QV_CHECK(key);
  return *key;
}

std::string tabId(int n) { return "tab-" + std::to_string(n); }

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A launched delegate on temporary folders with `today` Today tabs in each
// Space.
struct Fixture {
  int today;
  fs::path root;
  base::ManualRunLoop loop{base::Date::fromUnix(1772366400)};
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  std::unique_ptr<base::Defaults> defaults;
  std::unique_ptr<app::ScriptRunner> scripts = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> safariApp = app::SafariApp::system();
  std::unique_ptr<app::AppDelegate> app;
  int sent = 0;

  explicit Fixture(int todayPerSpace) : today(todayPerSpace) {
    std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs::create_directories(root / "data");
    fs::create_directories(root / "config");
    writeChromeFolder(root / "chrome");
    ::setenv("SIDEBAR_CHROME_DIR", (root / "chrome").c_str(), 1);

    sidebar::SavedState saved;
    const int spaces = (kTabs + today - 1) / today;
    for (int s = 0; s < spaces; ++s) {
      saved.layout.spaces.push_back(
          sidebar::Space{.id = "space-" + std::to_string(s), .title = "Space", .profile = "Default"});
    }
    for (int n = 0; n < kTabs; ++n) {
      saved.layout.spaces[static_cast<std::size_t>(n / today)].today.push_back(
          sidebar::Node{.id = tabId(n), .kind = sidebar::Node::Kind::tab, .title = "Tab", .url = "https://example.com/"});
    }
    saved.layout.profiles = std::vector<sidebar::Profile>{
        {.key = "Default", .name = "Chrome", .browser = "chrome", .extensionID = kIdentity, .chromeFolder = "Profile 1"}};
    sidebar::Store store(root / "data", std::make_shared<sidebar::FileKeys>(root / "data" / "dev.key"));
    (void)store.save(saved, loop.clock().now());

    defaults = std::make_unique<base::Defaults>("dev.drennick.quorvel", root / "config");
    app = bench::launchHeadless(root, app::AppDelegate::Services{
                                          .loop = loop,
                                          .windowSystem = system,
                                          .text = text,
                                          .defaults = *defaults,
                                          .secrets = nullptr,
                                          .scripts = *scripts,
                                          .safariApp = *safariApp,
                                      });
    loop.runPending();
    send(sidebar::BridgeEvent::Hello{.browser = "Chrome"});
    // Every tab live and owned by the one window.
    for (int n = 0; n < kTabs; ++n) send(sidebar::BridgeEvent::Live{page(tabId(n))});
    // The hello's reading of the browsers' profiles runs off the loop; the
    // events wait for it.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const app::BrowserLink& link = app::AppDelegateInside::link(*app);
    while (!link.profileFolders().contains(kIdentity) && std::chrono::steady_clock::now() < bound) {
      loop.runPending();
      std::this_thread::yield();
    }
    loop.runPending();
    sent = 0;
    QV_CHECK(link.profileFolders().contains(kIdentity));
  }
  ~Fixture() {
    app.reset();
    ::unsetenv("SIDEBAR_CHROME_DIR");
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Google Chrome's user-data folder with two profiles, our extension's
  // identity kept in the storage of "Profile 1".
  static void writeChromeFolder(const fs::path& chrome) {
    write(chrome / "Local State",
          R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 1":{"name":"Work"}}}})");
    const std::string extension = sidebar::ChromeHelper::extensionIDs().front();
    write(chrome / "Profile 1" / "Local Extension Settings" / extension / "000003.log",
          std::string("\x01profileIdentity\"") + kIdentity + "\"");
  }

  // One event as the server hands it over; the loop turns after every
  // kTurnEvery of them.
  void send(sidebar::BridgeEvent::Case event) {
    app::AppDelegateInside::events(*app).receive(sidebar::BridgeEvent{std::move(event)}, sidebar::BrowserKind::chrome,
                                                 sidebar::ProfileIdentity::from(kIdentity));
    if (++sent % kTurnEvery == 0) turn();
  }

  // One turn of the loop, its clock moved on by the time spent since the
  // last one.
  void turn() {
    const auto now = std::chrono::steady_clock::now();
    loop.advance(std::chrono::duration<double>(now - lastTurn).count());
    lastTurn = now;
  }
  std::chrono::steady_clock::time_point lastTurn = std::chrono::steady_clock::now();
};

// One fixture at a time: each sets the browsers' folder for the process.
Fixture& fixture(int today = 200) {
  static std::unique_ptr<Fixture> current;
  if (!current || current->today != today) {
    current.reset();
    current = std::make_unique<Fixture>(today);
  }
  return *current;
}

// Pages report their titles, spread over all 5,000 tabs: the state's record
// of each page changes, and the loop turns every 100 events. The argument is
// the number of Today tabs in each Space.
void BM_EventsThroughControllerWithLoopTurns_5000Tabs(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    ++n;
    f.send(sidebar::BridgeEvent::Updated{
        .key = page(tabId((n * 7919) % kTabs)), .url = "https://example.com/", .title = "Title " + std::to_string(n)});
  }
  f.loop.runPending();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventsThroughControllerWithLoopTurns_5000Tabs)->ArgName("TodayPerSpace")->Arg(20)->Arg(200)->Arg(2000);

// A page comes into focus: the window is activated and the state selects
// the tab (writing the window arrangement and scheduling a save).
void BM_FocusedPage(benchmark::State& state) {
  Fixture& f = fixture();
  int n = 0;
  for (auto _ : state) {
    ++n;
    f.send(sidebar::BridgeEvent::Focused{page(tabId(n % kTabs))});
  }
  f.loop.runPending();
}
BENCHMARK(BM_FocusedPage)->Iterations(300);

// The same, timed only until the state's selection has changed (its change
// hook runs): what follows is the window arrangement written to the
// preferences file, synchronously, on every change of the selected tab.
void BM_FocusedPageToStateChange(benchmark::State& state) {
  Fixture& f = fixture();
  sidebar::SidebarState& sidebar = *f.app->activeState();
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> changed;
  auto original = sidebar.onChange;
  sidebar.onChange = [&] {
    if (!changed) changed = Clock::now();
    if (original) original();
  };
  int n = 0;
  for (auto _ : state) {
    ++n;
    changed.reset();
    auto start = Clock::now();
    f.send(sidebar::BridgeEvent::Focused{page(tabId(n % kTabs))});
    auto end = changed.value_or(Clock::now());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  sidebar.onChange = original;
  f.loop.runPending();
}
BENCHMARK(BM_FocusedPageToStateChange)->UseManualTime()->Iterations(300);

// A page moves: the window model follows and the panel moves with it.
void BM_MovedPage(benchmark::State& state) {
  Fixture& f = fixture();
  int n = 0;
  for (auto _ : state) {
    ++n;
    f.send(sidebar::BridgeEvent::Moved{page(tabId(0)), base::Rect(300 + n % 200, 50, 1000, 800)});
  }
  f.loop.runPending();
}
BENCHMARK(BM_MovedPage)->Iterations(300);

// A page the browser opened by itself joins the sidebar and is placed.
void BM_AdoptedPage(benchmark::State& state) {
  Fixture& f = fixture();
  int n = 0;
  for (auto _ : state) {
    ++n;
    f.send(sidebar::BridgeEvent::Adopted{.key = page("adopted-" + std::to_string(n)), .url = "https://example.com/a"});
    state.PauseTiming();
    f.send(sidebar::BridgeEvent::Closed{page("adopted-" + std::to_string(n))});
    state.ResumeTiming();
  }
  f.loop.runPending();
}
BENCHMARK(BM_AdoptedPage)->Iterations(300);

// A flood of events with an unusable page key: refused as they are decoded,
// before they reach the controller.
void BM_UnusableKey(benchmark::State& state) {
  const std::string body = R"({"type":"focused","key":")" + std::string(200, 'k') + "\"}";
  for (auto _ : state) benchmark::DoNotOptimize(sidebar::BridgeWire::decode(body));
}
BENCHMARK(BM_UnusableKey);

}  // namespace
