// One keystroke in the command bar, from the key event to the rows laid out:
// the bar's view on a host with the application's text engine, over a layout
// of 10,000 tabs (twenty Spaces, a tenth of the tabs pinned, a tenth inside
// folders, forty favorites). The field cycles through "g", "ga", "gar" and
// back, so every keystroke changes the text and the rows are searched anew.
// Beside it, moving the highlight with ↓, which redraws without searching,
// and the first keystroke right after the bar opens, over 100,000 tabs, and
// one at once after a change of the layout.
//
// The goals: under 2 ms a keystroke with 10,000 tabs; under 6 ms the first
// keystroke with 100,000, and one after a change.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/CommandBar/CommandBarModel.hpp"
#include "Quorvel/CommandBar/CommandBarView.hpp"
#include "Quorvel/CommandBar/CommandRows.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Random.hpp"

namespace {

using sidebar::Node;
using sidebar::NodeList;
using sidebar::Space;

const std::vector<std::string> words = {
    "Weekly", "Report", "Meeting", "Notes", "Design", "Review", "Garden", "Request", "Issue", "Garage",
    "Inbox",  "Calendar", "Recipe", "Sugar", "Docs", "Budget", "Travel", "Flights", "Hotel", "Weather",
    "Café",   "Müller", "Zürich", "日本語", "Résumé"};

using bench::Random;

Node makeTab(Random& random, int number) {
  std::string title;
  for (std::size_t i = 0, count = 2 + random.below(4); i < count; ++i) {
    if (i > 0) title += " ";
    title += words[random.below(words.size())];
  }
  title += " " + std::to_string(number);
  return Node{.id = "T" + std::to_string(number),
              .title = title,
              .url = "https://www.site" + std::to_string(number % 997) + ".example/" + std::to_string(number)};
}

sidebar::ArcLayout makeLayout(int tabs) {
  Random random;
  sidebar::ArcLayout layout;
  constexpr int spaces = 20;
  for (int s = 0; s < spaces; ++s) {
    layout.spaces.push_back(Space{.id = "S" + std::to_string(s), .title = "Space " + std::to_string(s),
                                  .profile = "Default"});
  }
  NodeList favorites;
  for (int i = 0; i < 40; ++i) favorites.push_back(makeTab(random, -1 - i));
  layout.favoritesByProfile["Default"] = favorites;
  for (int i = 0; i < tabs; ++i) {
    Space& space = layout.spaces[static_cast<std::size_t>(i % spaces)];
    Node tab = makeTab(random, i);
    if (i % 10 == 0) {
      space.pinned.push_back(std::move(tab));
    } else if (i % 10 == 1) {
      space.today.push_back(
          Node{.id = "F" + std::to_string(i), .kind = Node::Kind::folder, .title = "Folder", .children = {tab}});
    } else {
      space.today.push_back(std::move(tab));
    }
  }
  return layout;
}

app::FaviconCache& noFavicons() {
  static app::FaviconCache cache("/nonexistent", [](const std::filesystem::path&) { return nullptr; });
  return cache;
}

struct Bar {
  explicit Bar(int tabs)
      : state(std::make_shared<sidebar::SidebarData>(makeLayout(tabs)), 3),
        host(controller.around(ui::View(app::CommandBarView{.model = &model, .state = &state, .rows = &rows})
                                   .environment<app::FaviconCacheKey>(&noFavicons())),
             {670, 600}, {.text = &text}) {
    host.root();
    // Focus the field as an opening does.
    const ui::Node* field = host.findAll([](const ui::Node& n) { return n.kind() == "textfield"; }).front();
    host.click(field->frame().center());
    host.root();
  }

  ui::PangoTextEngine text;
  actionsupport::RecordingController controller;
  app::CommandBarModel model;
  app::CommandRows rows;
  sidebar::SidebarState state;
  ui::TestHost host;
};

void keystroke(benchmark::State& benchState) {
  Bar bar(static_cast<int>(benchState.range(0)));
  const std::string cycle = "gar";
  for (auto _ : benchState) {
    if (bar.model.text().size() == cycle.size()) {
      bar.host.key(ui::Key::backspace);
    } else {
      bar.host.type(cycle.substr(bar.model.text().size(), 1));
    }
    benchmark::DoNotOptimize(&bar.host.root());
  }
  benchState.counters["searches"] = bar.rows.searches();
}

void arrow(benchmark::State& benchState) {
  Bar bar(static_cast<int>(benchState.range(0)));
  bar.host.type("gar");
  bar.host.root();
  const int searches = bar.rows.searches();
  for (auto _ : benchState) {
    bar.host.key(ui::Key::down);
    benchmark::DoNotOptimize(&bar.host.root());
  }
  benchState.counters["searches"] = bar.rows.searches() - searches;
}

// The first keystroke right after the bar opens, over 100,000 tabs: the
// opening (untimed) makes the summary the keystroke searches with. "e" is
// in nearly every title, so nearly every tab could match.
void firstKeystroke(benchmark::State& benchState) {
  Bar bar(static_cast<int>(benchState.range(0)));
  base::ManualRunLoop loop;
  for (auto _ : benchState) {
    benchState.PauseTiming();
    bar.rows.close();
    if (!bar.model.text().empty()) bar.host.key(ui::Key::backspace);
    bar.host.root();
    bar.rows.open(bar.state, &loop);
    benchState.ResumeTiming();
    bar.host.type("e");
    benchmark::DoNotOptimize(&bar.host.root());
  }
  benchState.counters["summaries"] = bar.rows.summaries();
}

// A keystroke at once after a change of the layout while the bar is open
// (its summary made, with its pairs), over 100,000 tabs: a title changed as
// a browser reports one, or a new tab at the top of the current Space's
// Today list (untimed, with a frame of the bar after it).
void keystrokeAfterChange(benchmark::State& benchState, bool newTab) {
  Bar bar(static_cast<int>(benchState.range(0)));
  base::ManualRunLoop loop;
  bar.rows.open(bar.state, &loop);
  int n = 0;
  for (auto _ : benchState) {
    benchState.PauseTiming();
    if (!bar.model.text().empty()) bar.host.key(ui::Key::backspace);
    bar.host.root();
    loop.advance(1);  // the bar has settled: its summary is whole
    const std::string number = std::to_string(n++);
    if (newTab) {
      bar.state.newTab("https://new" + number + ".example/", "NEW" + number);
    } else {
      bar.state.rename("T" + std::to_string(n * 7919 % benchState.range(0)), "Renamed " + number);
    }
    bar.host.root();
    benchState.ResumeTiming();
    bar.host.type("e");
    benchmark::DoNotOptimize(&bar.host.root());
  }
  benchState.counters["summaries"] = bar.rows.summaries();
  benchState.counters["mends"] = bar.rows.mends();
}
void keystrokeAfterRetitle(benchmark::State& benchState) { keystrokeAfterChange(benchState, false); }
void keystrokeAfterNewTab(benchmark::State& benchState) { keystrokeAfterChange(benchState, true); }

BENCHMARK(keystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(keystrokeAfterRetitle)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(keystrokeAfterNewTab)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(firstKeystroke)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(arrow)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
