// A burst of 64 hellos, as a browser restoring many windows sends them: the
// hosts of 8 browser profiles connecting 8 times each, all handed to the
// controller in one turn of the loop, then the turns that follow until every
// hello is answered. Reported: the loop's longest turn (longest_turn_ms) and
// the turns taken, and the processor time of the loop's thread in its
// longest turn (longest_turn_cpu_ms): on a busy machine a turn's wall time
// also counts the time its thread waited for a processor, which the
// processor time leaves out; and how often the thread was switched out in
// that turn, taken off by the scheduler (longest_turn_preempted) or
// waiting of its own (longest_turn_waited); and the most processor time
// any turn took (most_turn_cpu_ms). The delegate runs headless on the in-memory window system
// and virtual time, over a user-data folder of 8 profiles whose extension
// storage holds each identity among 2 MB of other records, so that reading
// the profiles and scanning the folders cost what they cost on a used
// machine. Goal: no turn over 4 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HeadlessApp.hpp"
#include "Base/Check.hpp"
#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppInside.hpp"
#include "UI/FixedTextEngine.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kProfiles = 8;
constexpr int kHellos = 64;

std::string identity(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-2a3d-4e5f-8a9b-0c1d2e3f4a5b", static_cast<unsigned>(n));
  return text;
}
std::string folder(int n) { return "Profile " + std::to_string(n + 1); }

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A launched delegate whose browser lists kProfiles profiles, each bound to
// its identity already (as after an earlier run).
struct Fixture {
  fs::path root;
  base::ManualRunLoop loop{base::Date::fromUnix(1772366400)};
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  std::unique_ptr<base::Defaults> defaults;
  std::unique_ptr<app::ScriptRunner> scripts = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> safariApp = app::SafariApp::system();
  std::unique_ptr<app::AppDelegate> app;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs::create_directories(root / "data");
    fs::create_directories(root / "config");
    writeChromeFolder(root / "chrome");
    ::setenv("SIDEBAR_CHROME_DIR", (root / "chrome").c_str(), 1);

    sidebar::SavedState saved;
    std::vector<sidebar::Profile> profiles;
    for (int n = 0; n < kProfiles; ++n) {
      const std::string key = n == 0 ? "Default" : folder(n);
      saved.layout.spaces.push_back(sidebar::Space{.id = "space-" + std::to_string(n), .title = "Space", .profile = key});
      profiles.push_back({.key = key, .name = "Person", .browser = "chrome", .extensionID = identity(n),
                          .chromeFolder = folder(n)});
    }
    saved.layout.profiles = profiles;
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
  }
  ~Fixture() {
    app.reset();
    ::unsetenv("SIDEBAR_CHROME_DIR");
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Google Chrome's user-data folder: kProfiles profiles in "Local State",
  // each one's identity in its extension storage among other records.
  static void writeChromeFolder(const fs::path& chrome) {
    std::string cache;
    for (int n = 0; n < kProfiles; ++n) {
      cache += (n ? "," : "") + ("\"" + folder(n) + "\":{\"name\":\"Person " + std::to_string(n) + "\"}");
    }
    write(chrome / "Local State", R"({"profile":{"info_cache":{)" + cache + "}}}");
    const std::string extension = sidebar::ChromeHelper::extensionIDs().front();
    const std::string filler(2 << 20, 'x');
    for (int n = 0; n < kProfiles; ++n) {
      write(chrome / folder(n) / "Local Extension Settings" / extension / "000003.log",
            filler + "\x01profileIdentity\"" + identity(n) + "\"");
    }
  }
};

// Each iteration: the 64 hellos handed over in one turn; the turns while the
// browsers' profiles are read off the loop (the reading runs outside any
// turn); the turn that takes the reading and handles the hellos; the turn
// that answers them. Reported: the longest turn of all, and the longest of
// each kind.
void BM_BurstOf64Hellos(benchmark::State& state) {
  Fixture f;
  double longest = 0;
  double arrival = 0;
  double taking = 0;
  double answers = 0;
  double longestCpu = 0;
  double mostCpu = 0;
  const auto threadCpu = [] {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  double preempted = 0;
  double waited = 0;
  const auto switches = [] {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return std::pair<long, long>(usage.ru_nivcsw, usage.ru_nvcsw);
  };
  auto timedTurn = [&] {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpu();
    const auto switchesStart = switches();
    f.loop.runPending();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = threadCpu() - cpuStart;
    mostCpu = std::max(mostCpu, cpu);
    if (ms > longest) {
      longest = ms;
      longestCpu = cpu;
      const auto switchesEnd = switches();
      preempted = static_cast<double>(switchesEnd.first - switchesStart.first);
      waited = static_cast<double>(switchesEnd.second - switchesStart.second);
    }
    return ms;
  };
  app::BrowserEvents& events = app::AppDelegateInside::events(*f.app);
  for (auto _ : state) {
    for (int n = 0; n < kHellos; ++n) {
      const std::string profile = identity(n % kProfiles);
      f.loop.post([&events, profile] {
        events.receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Hello{.browser = "Chrome 120"}},
                       sidebar::BrowserKind::chrome, sidebar::ProfileIdentity::from(profile));
      });
    }
    arrival = std::max(arrival, timedTurn());
    QV_CHECK(events.reading());
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (events.reading() && std::chrono::steady_clock::now() < bound) {
      taking = std::max(taking, timedTurn());
      std::this_thread::yield();
    }
    QV_CHECK(!events.reading());
    answers = std::max(answers, timedTurn());
    // The next burst finds "status.txt" and the profiles read again.
    f.loop.advance(1.0);
  }
  state.counters["longest_turn_ms"] = longest;
  state.counters["longest_turn_cpu_ms"] = longestCpu;
  state.counters["longest_turn_preempted"] = preempted;
  state.counters["longest_turn_waited"] = waited;
  state.counters["most_turn_cpu_ms"] = mostCpu;
  state.counters["arrival_ms"] = arrival;
  state.counters["taking_ms"] = taking;
  state.counters["answers_ms"] = answers;
}
BENCHMARK(BM_BurstOf64Hellos)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
