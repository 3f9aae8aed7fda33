// The application's start: the built Quorvel (beside this program) started
// headless in test mode over a saved state of 5,000 tabs, timed from the
// start of the process until bridge.sock accepts a connection, with its
// resident memory at that moment. Each run ends the process with SIGTERM.
//
// Run through bench/startup, which builds an optimised Quorvel first.

#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include <thread>
#include <vector>

#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/AppProcess.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int tabCount = 5000;
constexpr int spaceCount = 20;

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

// 20 Spaces, each with 50 pinned tabs (ten of them in two folders) and 200
// today tabs: 5,000 tabs.
sidebar::SavedState bigState() {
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
  return state;
}

fs::path application() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path() / "Quorvel";
}

// VmRSS of the process, in bytes; 0 when it cannot be read.
double residentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

struct Folders {
  fs::path root;
  fs::path data;
  fs::path config;

  Folders() {
    char pattern[] = "/tmp/qvstartXXXXXX";
    root = ::mkdtemp(pattern);
    data = root / "data";
    config = root / "config";
    fs::create_directories(data);
    fs::create_directories(config);
    sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
    if (auto saved = store.save(bigState(), base::Date{}); !saved.ok()) {
      std::fprintf(stderr, "cannot write the state: %s\n", saved.message().c_str());
    }
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

void BM_StartUntilTheSocketAccepts(benchmark::State& state) {
  const fs::path program = application();
  if (!fs::exists(program)) {
    state.SkipWithError(("Quorvel is not built beside this program: " + program.string()).c_str());
    return;
  }
  Folders folders;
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
  const fs::path socket = folders.data / "bridge.sock";

  double rss = 0;
  for (auto _ : state) {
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
    bool up = false;
    while (Clock::now() - started < std::chrono::seconds(10)) {
      if (testsupport::acceptsConnections(socket)) {
        up = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    auto listening = Clock::now();
    rss = residentBytes(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!up) {
      state.SkipWithError("Quorvel did not listen within 10 s");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(listening - started).count());
  }
  state.counters["rss_MB"] = rss / (1024 * 1024);
  state.counters["tabs"] = tabCount;
}

BENCHMARK(BM_StartUntilTheSocketAccepts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
