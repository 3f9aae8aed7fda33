// The recent-files scan of a folder of 10,000 files, whenever the sidebar
// shows its stack of recent files or the Library a section of files. The
// listing itself runs away from the main thread (BM_SidebarScanOfDownloads:
// a Downloads folder, no content types needed); what the main thread does
// of a scan, starting it and taking its files when they arrive, must stay
// well inside a frame's budget: under 30 ms (BM_SidebarScanOfScreenshots: a
// screenshot folder, every name typed, as the sidebar's stack lists it).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Base/RunLoop.hpp"
#include "Quorvel/Files/RecentFiles.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"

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

// The main thread's part only: starting the scan and the loop turn that
// takes its files; the time of the listing itself, on its thread, is left
// out.
void BM_SidebarScanOfScreenshots(benchmark::State& state) {
  Fixture& f = fixture();
  base::ManualRunLoop loop;
  app::RecentFilesScanner scanner(loop);
  for (auto _ : state) {
    auto listed = std::make_shared<std::atomic<bool>>(false);
    scanner.scan("sidebar", [folder = f.screenshots, listed] {
      auto files = app::RecentFiles::load({folder}, false, {folder});
      if (files.size() > app::SidebarView::maxRecent) files.resize(app::SidebarView::maxRecent);
      listed->store(true);
      return files;
    });
    state.PauseTiming();
    while (!listed->load()) std::this_thread::yield();
    state.ResumeTiming();
    while (scanner.scanning("sidebar")) loop.runPending();
    benchmark::DoNotOptimize(scanner.latest("sidebar"));
  }
}
BENCHMARK(BM_SidebarScanOfScreenshots)->Unit(benchmark::kMillisecond);


}  // namespace
