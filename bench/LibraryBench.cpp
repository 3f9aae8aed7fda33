// The Library over an archive of 10,000 entries at 1180 × 900, with the real
// text engine. Goals: opening on the Archived Tabs section to its first
// painted frame under 30 ms; a keystroke in the archive's search field under
// 5 ms, measured as the application handles it: the key delivered to the
// Library's window on the in-memory window system, the loop turned until
// the window has rebuilt (the whole archive filtered and grouped again, the
// rows in view built), painted and presented its frame.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/Key.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/FakeWindow.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Library/ArchiveList.hpp"
#include "Quorvel/Library/LibraryScreen.hpp"
#include "Quorvel/Library/LibrarySection.hpp"
#include "Quorvel/Library/LibraryWindow.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Animator.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/Node.hpp"
#include "UI/PangoTextEngine.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

constexpr int kEntries = 10000;
constexpr int kWidth = 1180;
constexpr int kHeight = 900;

std::shared_ptr<sidebar::SidebarState> archiveState() {
  sidebar::ArcLayout layout;
  sidebar::Space space;
  space.id = "S";
  space.title = "Work";
  space.profile = "Default";
  layout.spaces.push_back(space);
  auto state = std::make_shared<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(layout)));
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

const ui::Node* firstOfKind(const ui::Node& node, std::string_view kind) {
  if (node.kind() == kind) return &node;
  for (const auto& child : node.children()) {
    if (const ui::Node* found = firstOfKind(*child, kind)) return found;
  }
  return nullptr;
}

// The application's windows on the in-memory window system, with user
// defaults of their own that remember the Archived Tabs section. Its
// windows present a frame by copying the whole surface, about what an X
// server's copy of it costs.
struct Desktop {
  Desktop() {
    char pattern[] = "/tmp/library-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    defaults = std::make_unique<base::Defaults>("dev.drennick.quorvel", folder);
    app::LibrarySectionPreference(defaults.get()).setSection(app::LibrarySection::archive);
    context.defaults = defaults.get();
  }
  ~Desktop() {
    defaults.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Opens the Library over the whole 1180 × 900 and turns the loop until
  // its first frame is presented.
  void show(app::LibraryWindow& library) {
    library.show(state, base::Rect{0, 0, kWidth, kHeight});
    loop.runPending();
  }

  std::filesystem::path folder;
  std::unique_ptr<base::Defaults> defaults;
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::PangoTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  std::shared_ptr<sidebar::SidebarState> state = archiveState();
};

// Paints the tree onto a window-sized surface as the window host does:
// cleared, then drawn.
void paintFrame(ui::Host& host, ui::Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  host.paint(cr);
  cairo_destroy(cr);
}

// The Library's views made afresh, built, laid out and painted: its first
// frame once its window is there (making a window and its surface is the
// window system's part).
void OpenOnTheArchive(benchmark::State& bench) {
  ui::PangoTextEngine text;
  auto state = archiveState();
  app::LibrarySectionPreference section(nullptr);
  section.setSection(app::LibrarySection::archive);
  actionsupport::RecordingController controller;
  ui::Bitmap target(kWidth, kHeight);
  for (auto _ : bench) {
    ui::Host host(nullptr, text, controller.around(app::LibraryScreen{.state = state.get(), .section = &section}),
                  {kWidth, kHeight});
    paintFrame(host, target);
  }
}
BENCHMARK(OpenOnTheArchive)->Unit(benchmark::kMillisecond);

void KeystrokeInTheArchiveFilter(benchmark::State& bench) {
  Desktop desktop;
  app::LibraryWindow library(desktop.context, app::Headless::no);
  desktop.show(library);
  platform::Window& window = library.panel()->window();
  ui::Host& host = library.panel()->host().host();
  const ui::Node* field = firstOfKind(host.layout(), "textfield");
  if (!field) {
    bench.SkipWithError("no search field");
    return;
  }
  const base::Point at = field->frame().center();
  desktop.system.send(window, base::PointerEvent{.kind = base::PointerEvent::Kind::down, .location = at,
                                                 .button = base::MouseButton::left});
  desktop.system.send(window, base::PointerEvent{.kind = base::PointerEvent::Kind::up, .location = at,
                                                 .button = base::MouseButton::left});
  desktop.loop.runPending();
  auto& presented = static_cast<platform::FakeWindow&>(window);
  const int before = presented.presentCount();
  bool typed = false;
  for (auto _ : bench) {
    // One key each turn: "7" (a third of the archive matches), then
    // Backspace (all of it).
    const base::KeyEvent key = typed ? base::KeyEvent{.key = base::Key::backspace}
                                     : base::KeyEvent{.key = base::Key::digit7, .text = "7"};
    desktop.system.send(window, key);
    desktop.system.send(window, base::KeyEvent{.kind = base::KeyEvent::Kind::up, .key = key.key});
    // Keys come more than a frame apart when typed: each is shown at its
    // own frame.
    desktop.loop.advance(ui::Animator::kFrameInterval);
    typed = !typed;
  }
  if (presented.presentCount() - before != static_cast<int>(bench.iterations())) {
    bench.SkipWithError("a keystroke did not present one frame");
  }
  bench.counters["bodies"] = host.lastBodies();
}
BENCHMARK(KeystrokeInTheArchiveFilter)->Unit(benchmark::kMillisecond);

// The same keystroke on the Library's views alone, built and laid out
// without painting: what the views' build and layout take.
void KeystrokeLaidOutOnly(benchmark::State& bench) {
  ui::PangoTextEngine text;
  auto state = archiveState();
  app::LibrarySectionPreference section(nullptr);
  section.setSection(app::LibrarySection::archive);
  actionsupport::RecordingController controller;
  ui::Host host(nullptr, text, controller.around(app::LibraryScreen{.state = state.get(), .section = &section}),
                {kWidth, kHeight});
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
    host.handle(typed ? ui::KeyEvent{.key = base::Key::backspace} : ui::KeyEvent{.key = base::Key::digit7, .text = "7"});
    typed = !typed;
    (void)host.layout();
  }
  bench.counters["bodies"] = host.lastBodies();
}
BENCHMARK(KeystrokeLaidOutOnly)->Unit(benchmark::kMillisecond);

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
