// Saving and loading the state of a 10,000-node layout: the whole save
// (encode, seal, two atomic writes with their fsyncs, modes, pruning), the
// same save without the disk's flushes, and the whole load (read, open,
// decode), beside each part alone (encodeOnly as the main thread encodes
// the live state). save, saveUnsynced and load report their
// wall and CPU time per call and the share of AES-256-GCM in both
// (aes_of_wall_%, aes_of_cpu_%), from the cipher timed alone over the same
// bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "Base/Json.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/Store.hpp"

namespace {

using sidebar::Store;
using sidebar::SymmetricKey;

class FixedKeys final : public sidebar::KeyProvider {
 public:
  base::Result<SymmetricKey> key() override {
    SymmetricKey key;
    key.bytes.fill(0x5a);
    return key;
  }
};

std::string makeId(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-4A1B-4C2D-8E3F-%012X", n * 2654435761u, n);
  return text;
}

sidebar::Node makeTab(int& count) {
  const int n = count++;
  sidebar::Node tab;
  tab.id = makeId(n);
  tab.title = "Page " + std::to_string(n) + " \u2014 a title of some length";
  tab.url = "https://example.org/section/" + std::to_string(n % 97) + "/item?id=" + std::to_string(n);
  return tab;
}

// A folder with a few tabs and, above the deepest level, a few subfolders.
sidebar::Node makeFolder(int& count, int depth) {
  sidebar::Node folder;
  folder.id = makeId(count++);
  folder.kind = sidebar::Node::Kind::folder;
  folder.title = "Folder " + std::to_string(count);
  for (int i = 0; i < 6; ++i) folder.children.push_back(makeTab(count));
  if (depth > 0) {
    for (int i = 0; i < 3; ++i) folder.children.push_back(makeFolder(count, depth - 1));
  }
  return folder;
}

// A saved state whose layout holds 10,000 nodes, with an archive and
// last-active times as a long-used sidebar has them.
const sidebar::SavedState& savedState() {
  static const sidebar::SavedState state = [] {
    sidebar::SavedState saved;
    saved.lastActive.emplace();
    int count = 0;
    while (count < 10000) {
      sidebar::Space space;
      space.id = makeId(count++);
      space.title = "Space " + std::to_string(saved.layout.spaces.size());
      space.profile = "Default";
      for (int i = 0; i < 4 && count < 10000; ++i) space.pinned.push_back(makeFolder(count, 2));
      for (int i = 0; i < 40 && count < 10000; ++i) {
        space.today.push_back(makeTab(count));
        (*saved.lastActive)[space.today.back().id] = base::Date{787000000.5 + count};
      }
      saved.layout.spaces.push_back(std::move(space));
    }
    for (int i = 0; i < 200; ++i) {
      saved.archive.push_back(sidebar::Closed{makeTab(count), 0, std::nullopt, base::Date{787000000.25 + i}});
    }
    return saved;
  }();
  return state;
}

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const base::Date saveDay = base::Date::fromUnix(1715342400);

// Wall time and this thread's CPU time, in seconds, and its page faults
// (fresh memory faults in every page; on a virtual machine each costs dearly).
struct Times {
  double wall = 0;
  double cpu = 0;
  double faults = 0;

  static Times now() {
    timespec cpu{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(wall).count(), static_cast<double>(cpu.tv_sec) + cpu.tv_nsec * 1e-9,
            static_cast<double>(usage.ru_minflt + usage.ru_majflt)};
  }
  Times operator-(const Times& other) const {
    return {wall - other.wall, cpu - other.cpu, faults - other.faults};
  }
};

// The time AES-256-GCM alone takes over `bytes` of plain text, in place, as
// the store seals (`open` false) or opens (`open` true) it.
double cipherSeconds(std::size_t bytes, bool open, benchmark::IterationCount times) {
  const auto key = FixedKeys().key().value();
  std::string box(Store::nonceBytes + bytes, 'x');
  if (!Store::sealInPlace(box, key)) return 0;
  const std::string sealed = box;
  double seconds = 0;
  for (benchmark::IterationCount i = 0; i < times; ++i) {
    if (open) {
      box = sealed;  // not timed: open() takes the box whole
      const Times start = Times::now();
      auto plain = Store::open(std::move(box), key);
      benchmark::DoNotOptimize(plain);
      seconds += (Times::now() - start).cpu;
    } else {
      box.resize(Store::nonceBytes + bytes);
      const Times start = Times::now();
      auto sealedAgain = Store::sealInPlace(box, key);
      benchmark::DoNotOptimize(sealedAgain);
      seconds += (Times::now() - start).cpu;
    }
  }
  return seconds / static_cast<double>(times);
}

// Wall and CPU time per iteration, and the share of the cipher in both.
void report(benchmark::State& state, const Times& spent, double cipher) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["wall_ms"] = spent.wall / n * 1e3;
  state.counters["cpu_ms"] = spent.cpu / n * 1e3;
  state.counters["faults"] = spent.faults / n;
  state.counters["aes_ms"] = cipher * 1e3;
  state.counters["aes_of_wall_%"] = cipher / (spent.wall / n) * 100;
  state.counters["aes_of_cpu_%"] = cipher / (spent.cpu / n) * 100;
}

std::size_t jsonBytes() { return base::encodeJson(savedState())->size(); }

// Saves the state again and again, through `writer` when one is given, and
// reports the times.
void runSaves(benchmark::State& state, Store::Writer writer) {
  BenchFolder folder;
  Store store(folder.path() / "Drennick", std::make_shared<FixedKeys>());
  if (writer) store.writer = std::move(writer);
  const auto& saved = savedState();
  const Times start = Times::now();
  for (auto _ : state) {
    auto status = store.save(saved, saveDay);
    if (!status) state.SkipWithError(status.message().c_str());
  }
  const Times spent = Times::now() - start;
  report(state, spent, cipherSeconds(jsonBytes(), false, state.iterations()));
  state.counters["json_bytes"] = static_cast<double>(jsonBytes());
}

// The whole save, durable: encode, seal, two atomic writes (each: temporary
// file, fsync, rename, fsync of its folder), modes, pruning. The wall time is
// mostly the disk's: see saveUnsynced for the rest.
void save(benchmark::State& state) { runSaves(state, {}); }
BENCHMARK(save)->Unit(benchmark::kMillisecond);

// Writes as atomicWrite does but syncs nothing. Not durable: only here to
// split the time of a save into what is ours and what the disk takes.
base::Status writeUnsynced(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  const std::string temporary = path.string() + ".unsynced";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return base::Status::failure("cannot open " + temporary);
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    return base::Status::failure("cannot write " + path.string());
  }
  return base::success();
}

// The same save with files that are written but never synced: the time of
// everything but the disk's flushes.
void saveUnsynced(benchmark::State& state) { runSaves(state, &writeUnsynced); }
BENCHMARK(saveUnsynced)->Unit(benchmark::kMillisecond);

// The whole load: read, open, decode.
void load(benchmark::State& state) {
  BenchFolder folder;
  Store store(folder.path() / "Drennick", std::make_shared<FixedKeys>());
  if (!store.save(savedState(), saveDay)) state.SkipWithError("cannot save");
  const Times start = Times::now();
  for (auto _ : state) {
    auto loaded = store.load();
    if (!loaded || !loaded->has_value()) state.SkipWithError("cannot load");
    benchmark::DoNotOptimize(loaded);
  }
  const Times spent = Times::now() - start;
  report(state, spent, cipherSeconds(jsonBytes(), true, state.iterations()));
}
BENCHMARK(load)->Unit(benchmark::kMillisecond);

// The parts: encoding and decoding the JSON, sealing and opening.
//
// encodeOnly is what a save costs the main thread: the live state encoded
// where it lives, into the memory kept from the last save, as the
// application's keeper does. encodeWithCopy takes a snapshot first
// (`saved()`, a copy of the layout and archive), as the keeper did before;
// encodeSnapshot encodes a snapshot already taken.
sidebar::Store::SavedStateView viewOf(const sidebar::SidebarState& live, const std::optional<std::string>& selected) {
  const sidebar::SidebarData& data = live.data();
  return {.layout = data.layout(),
          .archive = data.archive(),
          .spaceIndex = live.spaceIndex(),
          .collapsed = data.collapsed(),
          .selectedTab = selected,
          .lastActive = data.lastActive()};
}

void encodeOnly(benchmark::State& state) {
  const sidebar::SidebarState live(savedState());
  std::string box;
  for (auto _ : state) {
    const std::optional<std::string> selected = live.selectedTab();
    auto encoded = Store::encode(viewOf(live, selected), box);
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["json_bytes"] = static_cast<double>(box.size());
}

void encodeWithCopy(benchmark::State& state) {
  const sidebar::SidebarState live(savedState());
  std::string box;
  for (auto _ : state) {
    auto encoded = Store::encode(live.saved(), box);
    benchmark::DoNotOptimize(encoded);
  }
}
BENCHMARK(encodeWithCopy)->Unit(benchmark::kMillisecond);

void encodeSnapshot(benchmark::State& state) {
  std::string json;
  for (auto _ : state) {
    json.clear();
    auto encoded = base::appendJson(json, savedState());
    benchmark::DoNotOptimize(encoded);
  }
}
BENCHMARK(encodeSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeOnly)->Unit(benchmark::kMillisecond);

// As encodeOnly, into a new string every time: the allocator hands out fresh
// pages, and every page faults.
void encodeFresh(benchmark::State& state) {
  for (auto _ : state) {
    auto json = base::encodeJson(savedState());
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(encodeFresh)->Unit(benchmark::kMillisecond);

void decodeOnly(benchmark::State& state) {
  const std::string json = base::encodeJson(savedState()).value();
  for (auto _ : state) {
    auto decoded = base::decodeJson<sidebar::SavedState>(json);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);

void sealOnly(benchmark::State& state) {
  const std::size_t bytes = jsonBytes();
  const auto key = FixedKeys().key().value();
  std::string box(Store::nonceBytes + bytes, 'x');
  for (auto _ : state) {
    box.resize(Store::nonceBytes + bytes);
    auto sealed = Store::sealInPlace(box, key);
    benchmark::DoNotOptimize(sealed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(sealOnly)->Unit(benchmark::kMillisecond);

void openOnly(benchmark::State& state) {
  const std::string json = base::encodeJson(savedState()).value();
  const auto key = FixedKeys().key().value();
  const std::string box = Store::seal(json, key).value();
  for (auto _ : state) {
    auto plain = Store::open(box, key);
    benchmark::DoNotOptimize(plain);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(openOnly)->Unit(benchmark::kMillisecond);

}  // namespace
