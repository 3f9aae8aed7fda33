// The recent-files scan runs on the main thread whenever the sidebar shows
// its stack of recent files, so it must stay well inside a frame's budget:
// under 30 ms for a folder of 10,000 files. Two shapes: a Downloads folder
// (no content types needed) and a screenshot folder (every name typed).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Quorvel/Files/RecentFiles.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

// A folder of 10,000 files with a mix of names, made once per run.
struct Fixture {
  fs::path root;
  fs::path downloads;
  fs::path screenshots;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    downloads = root / "Downloads";
    screenshots = root / "Screenshots";
    fs::create_directories(downloads);
    fs::create_directories(screenshots);
    const char* extensions[] = {".pdf", ".png", ".zip", ".mp4", ".txt", ".jpg", ".dmg", ".docx", ".mov", ""};
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "file " + std::to_string(i) + extensions[i % 10];
      std::ofstream(downloads / name) << i;
      std::ofstream(screenshots / name) << i;
    }
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SidebarScanOfDownloads(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path emptyScreenshots = f.root / "none";
  for (auto _ : state) {
    auto files = app::RecentFiles::load({f.downloads, emptyScreenshots}, false, {emptyScreenshots});
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SidebarScanOfDownloads)->Unit(benchmark::kMillisecond);

void BM_SidebarScanOfScreenshots(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto files = app::RecentFiles::load({f.screenshots}, false, {f.screenshots});
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SidebarScanOfScreenshots)->Unit(benchmark::kMillisecond);

}  // namespace
