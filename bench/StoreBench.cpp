// Saving and loading the state of a 10,000-node layout: the whole save
// (encode, seal, two atomic writes with their fsyncs, modes, pruning) and the
// whole load (read, open, decode), beside each part alone, so the share of
// the encryption can be read off.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Base/Json.hpp"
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

void save(benchmark::State& state) {
  BenchFolder folder;
  Store store(folder.path() / "Drennick", std::make_shared<FixedKeys>());
  const auto& saved = savedState();
  for (auto _ : state) {
    auto status = store.save(saved, saveDay);
    if (!status) state.SkipWithError(status.message().c_str());
  }
  state.counters["json_bytes"] = static_cast<double>(base::encodeJson(saved)->size());
}
BENCHMARK(save)->Unit(benchmark::kMillisecond);

void load(benchmark::State& state) {
  BenchFolder folder;
  Store store(folder.path() / "Drennick", std::make_shared<FixedKeys>());
  if (!store.save(savedState(), saveDay)) state.SkipWithError("cannot save");
  for (auto _ : state) {
    auto loaded = store.load();
    if (!loaded || !loaded->has_value()) state.SkipWithError("cannot load");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(load)->Unit(benchmark::kMillisecond);

// The parts: encoding and decoding the JSON, sealing and opening.
void encodeOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto json = base::encodeJson(savedState());
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(encodeOnly)->Unit(benchmark::kMillisecond);

void decodeOnly(benchmark::State& state) {
  const std::string json = base::encodeJson(savedState()).value();
  for (auto _ : state) {
    auto decoded = base::decodeJson<sidebar::SavedState>(json);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);

void sealOnly(benchmark::State& state) {
  const std::string json = base::encodeJson(savedState()).value();
  const auto key = FixedKeys().key().value();
  for (auto _ : state) {
    auto box = Store::seal(json, key);
    benchmark::DoNotOptimize(box);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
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
