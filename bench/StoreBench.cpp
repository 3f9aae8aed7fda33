// Saving and loading the sealed state of a 10,000-node layout: the whole save
// (seal, two atomic writes with their fsyncs, modes, pruning) and the whole
// load (read, open), beside sealing and opening alone, so the share of the
// encryption can be read off.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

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

nlohmann::json makeTab(int& count) {
  const int n = count++;
  return {{"id", makeId(n)},
          {"kind", "tab"},
          {"title", "Page " + std::to_string(n) + " \u2014 a title of some length"},
          {"url", "https://example.org/section/" + std::to_string(n % 97) + "/item?id=" + std::to_string(n)},
          {"children", nlohmann::json::array()}};
}

nlohmann::json makeFolder(int& count, int depth) {
  nlohmann::json folder = {{"id", makeId(count++)},
                           {"kind", "folder"},
                           {"title", "Folder " + std::to_string(count)},
                           {"children", nlohmann::json::array()}};
  for (int i = 0; i < 6; ++i) folder["children"].push_back(makeTab(count));
  if (depth > 0) {
    for (int i = 0; i < 3; ++i) folder["children"].push_back(makeFolder(count, depth - 1));
  }
  return folder;
}

// The JSON of a saved state whose layout holds 10,000 nodes, with an archive
// and last-active times as a long-used sidebar has them.
const std::string& stateJson() {
  static const std::string text = [] {
    nlohmann::json spaces = nlohmann::json::array();
    nlohmann::json lastActive = nlohmann::json::object();
    int count = 0;
    while (count < 10000) {
      nlohmann::json space = {{"id", makeId(count++)},
                              {"title", "Space " + std::to_string(spaces.size())},
                              {"pinned", nlohmann::json::array()},
                              {"today", nlohmann::json::array()}};
      for (int i = 0; i < 4 && count < 10000; ++i) space["pinned"].push_back(makeFolder(count, 2));
      for (int i = 0; i < 40 && count < 10000; ++i) {
        auto tab = makeTab(count);
        lastActive[tab["id"].get<std::string>()] = 787000000.5 + count;
        space["today"].push_back(std::move(tab));
      }
      spaces.push_back(std::move(space));
    }
    nlohmann::json archive = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) {
      archive.push_back({{"node", makeTab(count)}, {"spaceID", makeId(1)}, {"closed", 787000000.25 + i}});
    }
    nlohmann::json state = {{"version", 1},
                            {"layout", {{"spaces", spaces}, {"favorites", nlohmann::json::object()}}},
                            {"archive", archive},
                            {"spaceIndex", 0},
                            {"collapsed", nlohmann::json::array()},
                            {"lastActive", lastActive}};
    return state.dump();
  }();
  return text;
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
  const std::string& json = stateJson();
  for (auto _ : state) {
    auto saved = store.saveBytes(json, saveDay);
    if (!saved) state.SkipWithError(saved.message().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(save)->Unit(benchmark::kMillisecond);

void load(benchmark::State& state) {
  BenchFolder folder;
  Store store(folder.path() / "Drennick", std::make_shared<FixedKeys>());
  const std::string& json = stateJson();
  if (!store.saveBytes(json, saveDay)) state.SkipWithError("cannot save");
  for (auto _ : state) {
    auto loaded = store.loadBytes();
    if (!loaded || !loaded->has_value()) state.SkipWithError("cannot load");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(load)->Unit(benchmark::kMillisecond);

void sealOnly(benchmark::State& state) {
  const std::string& json = stateJson();
  const auto key = FixedKeys().key().value();
  for (auto _ : state) {
    auto box = Store::seal(json, key);
    benchmark::DoNotOptimize(box);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(sealOnly)->Unit(benchmark::kMillisecond);

void openOnly(benchmark::State& state) {
  const std::string& json = stateJson();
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
