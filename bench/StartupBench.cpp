// The application's start: the built Quorvel (beside this program, which
// scripts/bench builds with it) started headless in test mode over a saved
// state of 5,000 and of 100,000 tabs, timed from the start of the process
// until its first panel has presented its first image with the rows of its
// Space (the "first-frame" line of the test-session log, which the
// preferences switch on). Then, once the start's own work is over (the
// debounced save comes at most two seconds after the launch), its resident
// memory (rss_MB) and the most it held at any time (peak_MB). Each run ends
// the process with SIGTERM.
//
// Beside it, in process, the decoding of the same saved state's text as the
// start decodes it, against simdjson's own parse of the same bytes in the
// same run (of_parse_x: how many times the parse's time the decoding takes;
// document_x: the same for the decoding through a parsed document, which the
// start uses only for a text the quick reader leaves to it).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <simdjson.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Base/Json.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Store.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int spaceCount = 20;
// After the first frame, how long the start's later work (the debounced
// save) is given before the memory is read.
constexpr auto settling = std::chrono::milliseconds(2500);

std::string makeId(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-4A1B-4C2D-8E3F-%012X", n * 2654435761u, n);
  return text;
}

sidebar::Node makeTab(int n) {
  sidebar::Node tab;
  tab.id = makeId(n);
  tab.title = "Page " + std::to_string(n) + " \u2014 a title of some length";
  tab.url = "https://example.org/section/" + std::to_string(n % 97) + "/item?id=" + std::to_string(n);
  return tab;
}

// 20 Spaces, each with 50 pinned tabs (ten of them in two folders) and the
// rest of its share of `tabCount` as Today tabs.
sidebar::SavedState bigState(int tabCount) {
  sidebar::SavedState state;
  int n = 0;
  const int perSpace = tabCount / spaceCount;
  for (int s = 0; s < spaceCount; ++s) {
    sidebar::Space space{.id = makeId(1'000'000 + s), .title = "Space " + std::to_string(s), .profile = "Default"};
    for (int f = 0; f < 2; ++f) {
      sidebar::Node folder{.id = makeId(2'000'000 + s * 2 + f), .kind = sidebar::Node::Kind::folder,
                           .title = "Folder"};
      for (int i = 0; i < 5; ++i) folder.children.push_back(makeTab(n++));
      space.pinned.push_back(std::move(folder));
    }
    for (int i = 0; i < 40; ++i) space.pinned.push_back(makeTab(n++));
    for (int i = 0; i < perSpace - 50; ++i) space.today.push_back(makeTab(n++));
    state.layout.spaces.push_back(std::move(space));
  }
  state.selectedTab = makeId(0);
  // As the application writes it, so that a start that changes nothing
  // finds it saved already.
  state.lastActive.emplace();
  return state;
}

fs::path application() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path() / "Quorvel";
}

// A field of the process's status in kB (VmRSS: resident now, VmHWM: the
// most it was ever), in bytes; 0 when it cannot be read.
double statusBytes(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stod(line.substr(field.size())) * 1024;
  }
  return 0;
}

// Whether the test-session log in `data` holds the first frame, with rows.
bool firstFrameShown(const fs::path& data) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(data, error)) {
    if (!entry.path().filename().string().starts_with("test-session-")) continue;
    std::ifstream log(entry.path());
    std::string line;
    while (std::getline(log, line)) {
      const std::size_t at = line.find(" first-frame ");
      if (at != std::string::npos && line.find(" rows=0", at) == std::string::npos) return true;
    }
  }
  return false;
}

struct Folders {
  fs::path root;
  fs::path data;
  fs::path config;

  explicit Folders(int tabCount) {
    char pattern[] = "/tmp/qvstartXXXXXX";
    root = ::mkdtemp(pattern);
    data = root / "data";
    config = root / "config";
    fs::create_directories(data);
    fs::create_directories(config);
    sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
    if (auto saved = store.save(bigState(tabCount), base::Date{}); !saved.ok()) {
      std::fprintf(stderr, "cannot write the state: %s\n", saved.message().c_str());
    }
    // The test-session log marks the first frame.
    fs::create_directories(config / "Drennick");
    std::ofstream(config / "Drennick" / "dev.drennick.quorvel.json") << R"({"recordTestSession": true})";
  }
  // Leaves the state as saved, without the last run's log.
  void forget() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(data, error)) {
      if (entry.path().filename().string().starts_with("test-session-")) fs::remove(entry.path(), error);
    }
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

void StartToFirstFrameWithRows(benchmark::State& state) {
  const fs::path program = application();
  if (!fs::exists(program)) {
    state.SkipWithError(("Quorvel is not built beside this program: " + program.string()).c_str());
    return;
  }
  const int tabCount = static_cast<int>(state.range(0));
  Folders folders(tabCount);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    if (!text.starts_with("SIDEBAR_") && !text.starts_with("XDG_CONFIG_HOME=")) entries.push_back(text);
  }
  entries.push_back("SIDEBAR_DATA_DIR=" + folders.data.string());
  entries.push_back("SIDEBAR_HEADLESS=1");
  entries.push_back("SIDEBAR_CHROME_DIR=" + (folders.root / "chrome").string());
  entries.push_back("SIDEBAR_IMPORT_DIR=" + (folders.root / "arc").string());
  entries.push_back("XDG_CONFIG_HOME=" + folders.config.string());
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};

  double rss = 0;
  double peak = 0;
  for (auto _ : state) {
    folders.forget();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    auto started = Clock::now();
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("cannot start Quorvel");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);
    bool shown = false;
    while (Clock::now() - started < std::chrono::seconds(20)) {
      if (firstFrameShown(folders.data)) {
        shown = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    auto firstFrame = Clock::now();
    if (shown) std::this_thread::sleep_for(settling);
    rss = statusBytes(pid, "VmRSS:");
    peak = statusBytes(pid, "VmHWM:");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!shown) {
      state.SkipWithError("Quorvel showed no first frame with rows within 20 s");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(firstFrame - started).count());
  }
  state.counters["rss_MB"] = rss / (1024 * 1024);
  state.counters["peak_MB"] = peak / (1024 * 1024);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void DecodeState(benchmark::State& state) {
  const std::string text = base::encodeJson(bigState(static_cast<int>(state.range(0)))).value();
  // The limits the store reads with.
  base::JsonLimits limits;
  limits.maxBytes = sidebar::Store::maxFileBytes;
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  double parse = 0;
  double decode = 0;
  double document = 0;
  for (auto _ : state) {
    auto started = Clock::now();
    auto parsed = parser.parse(padded);
    parse += secondsSince(started);
    if (parsed.error()) {
      state.SkipWithError("simdjson cannot parse the state");
      return;
    }

    started = Clock::now();
    std::optional<sidebar::SavedState> decoded = sidebar::scanSavedState(text, limits);
    const double decoding = secondsSince(started);
    decode += decoding;
    state.SetIterationTime(decoding);
    if (!decoded) {
      state.SkipWithError("the quick reader left the state to the document reader");
      return;
    }
    benchmark::DoNotOptimize(decoded);
    decoded.reset();

    started = Clock::now();
    base::Result<sidebar::SavedState> read = base::decodeJson<sidebar::SavedState>(text, limits);
    document += secondsSince(started);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["json_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["parse_ms"] = parse / static_cast<double>(state.iterations()) * 1e3;
  state.counters["of_parse_x"] = decode / parse;
  state.counters["document_x"] = document / parse;
}

BENCHMARK(StartToFirstFrameWithRows)->Arg(5000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartToFirstFrameWithRows)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeState)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
