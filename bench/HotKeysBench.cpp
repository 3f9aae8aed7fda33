// The sidebar's global shortcuts. Goals: a grabbed key to its action under
// 1 ms of our own time (on the in-memory window system), and enabling then
// disabling the whole set (37 keys and the pause key, each with its lock
// variants) under 5 ms on X11. The X11 case needs a display (DISPLAY, e.g.
// scripts/with-x11) and is skipped without one.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Platform/X11/X11WindowSystem.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/HotKeys.hpp"

namespace {

namespace shortcuts = app::shortcuts;

// The sidebar's table and the pause key.
std::vector<base::KeyChord> everyChord() {
  std::vector<base::KeyChord> chords{
      shortcuts::toggleSidebar, shortcuts::togglePin,     shortcuts::newTab,          shortcuts::newWindow,
      shortcuts::commandBarOnTab, shortcuts::reopenClosedTab, shortcuts::undoGlobal,  shortcuts::library,
      shortcuts::closeTab,      shortcuts::newSplit,      shortcuts::separateSplit,   shortcuts::nextSpace,
      shortcuts::previousSpace, shortcuts::nextTab,       shortcuts::previousTab,     shortcuts::clearToday,
      shortcuts::copyURL,       shortcuts::copyMarkdownURL, shortcuts::downloads,
  };
  for (int n = 1; n <= 9; ++n) {
    chords.push_back(shortcuts::favorite(n));
    chords.push_back(shortcuts::space(n));
  }
  chords.push_back(shortcuts::pause);
  return chords;
}

std::vector<app::HotKeys::Key> keysFor(const std::vector<base::KeyChord>& chords, int& pressed) {
  std::vector<app::HotKeys::Key> keys;
  for (const base::KeyChord& chord : chords) keys.push_back({chord, [&pressed] { ++pressed; }});
  return keys;
}

void BM_GrabbedKeyToItsAction(benchmark::State& state) {
  platform::FakeWindowSystem system;
  app::HotKeys keys(system, 0);
  int pressed = 0;
  std::vector<base::KeyChord> chords = everyChord();
  keys.enable(keysFor(chords, pressed));
  keys.onPress = [](const std::string& label) { benchmark::DoNotOptimize(label.size()); };
  // The last key of the table: the longest look-up.
  const base::KeyChord last = chords.back();
  for (auto _ : state) benchmark::DoNotOptimize(system.pressKey(last));
  if (pressed == 0) state.SkipWithError("the key ran nothing");
}
BENCHMARK(BM_GrabbedKeyToItsAction)->Unit(benchmark::kMicrosecond);

void BM_EnableAndDisableTheSetOnX11(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  base::SystemRunLoop loop;
  auto opened = platform::x11::X11WindowSystem::open(loop);
  if (!opened.ok()) {
    state.SkipWithError(opened.message().c_str());
    return;
  }
  std::unique_ptr<platform::x11::X11WindowSystem> system = std::move(opened).value();
  app::HotKeys keys(*system, 0);
  int pressed = 0;
  const std::vector<base::KeyChord> chords = everyChord();
  for (auto _ : state) {
    keys.enable(keysFor(chords, pressed));
    keys.disable();
  }
  state.counters["keys"] = static_cast<double>(chords.size());
}
BENCHMARK(BM_EnableAndDisableTheSetOnX11)->Unit(benchmark::kMillisecond);

}  // namespace
