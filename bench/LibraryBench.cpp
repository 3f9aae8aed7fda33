// The Library over an archive of 10,000 entries at 1180 × 900, with the real
// text engine. Goals: opening on the Archived Tabs section to its first
// painted frame under 30 ms; a keystroke in the archive's search field (the
// whole archive filtered and grouped again, the rows in view built and
// painted) under 5 ms.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Key.hpp"
#include "Quorvel/Library/ArchiveList.hpp"
#include "Quorvel/Library/LibraryScreen.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/Node.hpp"
#include "UI/PangoTextEngine.hpp"

namespace {

constexpr int kEntries = 10000;
constexpr int kWidth = 1180;
constexpr int kHeight = 900;

std::unique_ptr<sidebar::SidebarState> archiveState() {
  sidebar::ArcLayout layout;
  sidebar::Space space;
  space.id = "S";
  space.title = "Work";
  space.profile = "Default";
  layout.spaces.push_back(space);
  auto state = std::make_unique<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(layout)));
  std::vector<sidebar::Closed> archive;
  archive.reserve(kEntries);
  const base::Date now = base::SystemClock().now();
  for (int i = 0; i < kEntries; ++i) {
    sidebar::Closed entry;
    entry.tab.id = "tab-" + std::to_string(i);
    entry.tab.title = "Closed page number " + std::to_string(i) + " about something";
    entry.tab.url = "https://www.example.org/articles/" + std::to_string(i);
    // Oldest first, a few an hour over the last months.
    entry.closedAt = now.plus(-static_cast<double>(kEntries - i) * 1200);
    archive.push_back(std::move(entry));
  }
  state->data().setArchive(std::move(archive));
  return state;
}

void paintFrame(ui::Host& host, ui::Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  host.paint(cr);
  cairo_destroy(cr);
}

const ui::Node* firstOfKind(const ui::Node& node, std::string_view kind) {
  if (node.kind() == kind) return &node;
  for (const auto& child : node.children()) {
    if (const ui::Node* found = firstOfKind(*child, kind)) return found;
  }
  return nullptr;
}

void OpenOnTheArchive(benchmark::State& bench) {
  ui::PangoTextEngine text;
  auto state = archiveState();
  app::LibrarySectionPreference section(nullptr);
  section.setSection(app::LibrarySection::archive);
  ui::Bitmap target(kWidth, kHeight);
  for (auto _ : bench) {
    ui::Host host(nullptr, text, app::LibraryScreen{.state = state.get(), .close = [] {}, .section = &section},
                  {kWidth, kHeight});
    paintFrame(host, target);
  }
  bench.SetLabel("goal <30ms");
}
BENCHMARK(OpenOnTheArchive)->Unit(benchmark::kMillisecond);

void keystrokes(benchmark::State& bench, bool paint) {
  ui::PangoTextEngine text;
  auto state = archiveState();
  app::LibrarySectionPreference section(nullptr);
  section.setSection(app::LibrarySection::archive);
  ui::Host host(nullptr, text, app::LibraryScreen{.state = state.get(), .close = [] {}, .section = &section},
                {kWidth, kHeight});
  ui::Bitmap target(kWidth, kHeight);
  paintFrame(host, target);
  const ui::Node* field = firstOfKind(host.layout(), "textfield");
  if (!field) {
    bench.SkipWithError("no search field");
    return;
  }
  const base::Point at = field->frame().center();
  host.handle(ui::PointerEvent{.kind = ui::PointerEvent::Kind::down, .location = at, .button = ui::MouseButton::left});
  host.handle(ui::PointerEvent{.kind = ui::PointerEvent::Kind::up, .location = at, .button = ui::MouseButton::left});
  bool typed = false;
  for (auto _ : bench) {
    // One key each turn: "7" (a few hundred matches), then Backspace (all).
    if (!typed) {
      host.insertText("7");
    } else {
      host.handle(ui::KeyEvent{.kind = ui::KeyEvent::Kind::down, .key = base::Key::backspace});
    }
    typed = !typed;
    if (paint) {
      paintFrame(host, target);
    } else {
      (void)host.layout();
    }
  }
  bench.counters["bodies"] = host.lastBodies();
  if (paint) bench.SetLabel("goal <5ms");
}
void KeystrokeInTheArchiveFilter(benchmark::State& bench) { keystrokes(bench, true); }
// The same without painting: what the views' build and layout take.
void KeystrokeLaidOutOnly(benchmark::State& bench) { keystrokes(bench, false); }
BENCHMARK(KeystrokeLaidOutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokeInTheArchiveFilter)->Unit(benchmark::kMillisecond);

// The part of a keystroke that is the archive's own: filtering and
// grouping the whole archive.
void FilterAndGroup(benchmark::State& bench) {
  auto state = archiveState();
  const base::Date now = base::SystemClock().now();
  bool typed = false;
  for (auto _ : bench) {
    const std::vector<std::size_t> shown = app::ArchiveList::filtered(state->archive(), typed ? "7" : "");
    std::vector<std::pair<std::size_t, std::optional<base::Date>>> dated;
    for (std::size_t i : shown) dated.emplace_back(i, state->archive()[i].closedAt);
    const app::DayTitles titles(now, {});
    benchmark::DoNotOptimize(app::DayGroup<std::size_t>::groups(dated, titles));
    typed = !typed;
  }
}
BENCHMARK(FilterAndGroup)->Unit(benchmark::kMillisecond);

}  // namespace
