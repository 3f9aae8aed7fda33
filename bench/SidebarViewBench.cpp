// The whole sidebar of one window at 257 × 900 over a Space of 500 tabs (and
// of 10,000, where the frame must cost no more for the rows off screen),
// with the real text engine: a new window's first frame with the engine warm
// (as for every window after the first) and cold (the first window of the
// application, over fonts loaded at start but used for nothing yet), a
// redraw after one row's title changes, with only the rows in view built and
// only the part of the window that changed painted again, and the loading of
// the fonts that the start does on a thread of its own (goals in
// scripts/bench). `rowsBuilt` counts the rows whose title was laid out,
// `bodies` the component bodies that ran for the frame.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Bitmap.hpp"
#include "UI/FontMap.hpp"
#include "UI/Animation.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"

// Under callgrind (--collect-atstart=no), only the redraws are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

const std::string kTitle = "Page title of a tab with some more words ";

std::unique_ptr<sidebar::SidebarState> bigState(int rows) {
  sidebar::ArcLayout layout;
  sidebar::Space space;
  space.id = "S";
  space.title = "Work";
  space.profile = "Default";
  for (int i = 0; i < rows; ++i) {
    sidebar::Node tab;
    tab.id = "tab-" + std::to_string(i);
    tab.title = kTitle + std::to_string(i);
    tab.url = "https://example.org/" + std::to_string(i);
    (i < 20 ? space.pinned : space.today).push_back(std::move(tab));
  }
  layout.spaces.push_back(std::move(space));
  return std::make_unique<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(layout)));
}

void paintFrame(ui::Host& host, ui::Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  host.paint(cr);
  cairo_destroy(cr);
}

int rowsBuilt(const ui::Node& node) {
  int count = node.text().starts_with(kTitle) ? 1 : 0;
  for (const auto& child : node.children()) count += rowsBuilt(*child);
  return count;
}

// A window's first frame: a new host each time, so that nothing of an
// earlier build is kept (the text engine's shaped text is, as in the
// application, where every window shares one engine).
void WholeSidebar(benchmark::State& bench) {
  ui::PangoTextEngine text;
  auto state = bigState(static_cast<int>(bench.range(0)));
  ui::Bitmap target(257, 900);
  int bodies = 0;
  int built = 0;
  actionsupport::RecordingController controller;
  for (auto _ : bench) {
    ui::Host host(nullptr, text, controller.around(app::SidebarView{state.get()}), {257, 900});
    paintFrame(host, target);
    bodies = host.lastBodies();
    built = rowsBuilt(host.layout());
  }
  bench.counters["bodies"] = bodies;
  bench.counters["rowsBuilt"] = built;
}
BENCHMARK(WholeSidebar)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// The application's first window: its first frame with a text engine made
// for it, which has shaped no text yet, over fonts of their own as a fresh
// process has them once its start is done: loaded and warmed on their thread
// while the application read its state (untimed here, as the start takes
// longer than they do), and nothing shaped or drawn with them since. The
// window then stays: its host and engine are let go untimed, before the next
// fonts are loaded, as the application never pays for that on its way to the
// first frame.
void ColdFirstFrame(benchmark::State& bench) {
  auto state = bigState(static_cast<int>(bench.range(0)));
  ui::Bitmap target(257, 900);
  int built = 0;
  actionsupport::RecordingController controller;
  std::shared_ptr<ui::FontMap> fonts;
  std::unique_ptr<ui::PangoTextEngine> text;
  std::unique_ptr<ui::Host> host;
  for (auto _ : bench) {
    bench.PauseTiming();
    if (host) built = rowsBuilt(host->layout());
    host.reset();
    text.reset();
    fonts = ui::FontMap::load();
    (void)fonts->map();
    bench.ResumeTiming();
    text = std::make_unique<ui::PangoTextEngine>(fonts);
    host = std::make_unique<ui::Host>(nullptr, *text, controller.around(app::SidebarView{state.get()}),
                                      base::Size{257, 900});
    paintFrame(*host, target);
  }
  if (host) built = rowsBuilt(host->layout());
  host.reset();
  text.reset();
  bench.counters["rowsBuilt"] = built;
}
BENCHMARK(ColdFirstFrame)->Arg(500)->Unit(benchmark::kMillisecond);

// What the start pays for the fonts, on their own thread: made, matched,
// opened and warmed.
void LoadFonts(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(ui::FontMap::load()->map());
}
BENCHMARK(LoadFonts)->Unit(benchmark::kMillisecond);

// As a window redraws: only what changed since its last frame is painted
// again (`changedPixels`: how much of the window that is).
base::Rect paintChanges(ui::Host& host, ui::Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  const base::Rect changed = host.paintChanges(cr);
  cairo_destroy(cr);
  return changed;
}

void RedrawAfterOneTitle(benchmark::State& bench) {
  ui::PangoTextEngine text;
  auto state = bigState(static_cast<int>(bench.range(0)));
  actionsupport::RecordingController controller;
  ui::Host host(nullptr, text, controller.around(app::SidebarView{state.get()}), {257, 900});
  ui::Bitmap target(257, 900);
  paintChanges(host, target);
  int i = 0;
  base::Rect changed;
  for (auto _ : bench) {
    state->rename("tab-3", kTitle + "renamed " + std::to_string(++i));
    changed = paintChanges(host, target);
    // Counted from the second redraw on: the first still builds what the
    // first frame left to a later one.
    if (i == 1) CALLGRIND_TOGGLE_COLLECT;
  }
  if (i >= 1) CALLGRIND_TOGGLE_COLLECT;
  bench.counters["bodies"] = host.lastBodies();
  bench.counters["rowsBuilt"] = rowsBuilt(host.layout());
  bench.counters["changedPixels"] = changed.width() * changed.height();
}
BENCHMARK(RedrawAfterOneTitle)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// A selection made inside an animation, as a click's scroll to its row is:
// the build after it animates, so every view of the window is matched
// between the tree shown and the new one. Each time another row in view is
// selected, and the window built and painted; the animation is then let run
// out, untimed.
void RedrawAfterAnimatedSelection(benchmark::State& bench) {
  base::ManualRunLoop loop;
  ui::PangoTextEngine text;
  auto state = bigState(static_cast<int>(bench.range(0)));
  actionsupport::RecordingController controller;
  ui::Host host(&loop, text, controller.around(app::SidebarView{state.get()}), {257, 900});
  ui::Bitmap target(257, 900);
  paintChanges(host, target);
  int i = 0;
  for (auto _ : bench) {
    ui::withAnimation(ui::Animation::easeInOut(0.2),
                      [&] { state->setSelectedTab("tab-" + std::to_string(++i % 10)); });
    paintChanges(host, target);
    bench.PauseTiming();
    loop.advance(1);
    paintChanges(host, target);
    bench.ResumeTiming();
  }
  bench.counters["bodies"] = host.lastBodies();
}
BENCHMARK(RedrawAfterAnimatedSelection)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
