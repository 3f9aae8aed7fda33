// The model's hot paths on a large sidebar: decoding and encoding a layout of
// 10,000 nodes (the saved state and the export), and 100,000 selection and
// activation operations on it (clicks, keyboard stepping, browser focus).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Base/Json.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace {

using sidebar::ArcLayout;
using sidebar::Node;
using sidebar::NodeList;
using sidebar::SidebarData;
using sidebar::SidebarState;
using sidebar::Space;

// The target for building and for the check in sharedLayout. Less the 40 favorites it leaves
// 9,960, which divides evenly into 498 nodes for each of the 20 Spaces.
constexpr int layoutNodes = 10'000;
constexpr int operations = 100'000;

// Ids shaped like the application's (36-character UUIDs), so that string
// comparisons cost what they cost in use.
std::string idFor(int n) {
  // 36 characters and the closing null need 37 bytes. The product is unsigned, so a large n wraps
  // instead of overflowing, and the last group holds n itself, so different numbers give different
  // ids: 1 gives 9E3779B1-1C2B-4A5D-9E8F-000000000001.
  char text[40];
  std::snprintf(text, sizeof text, "%08X-1C2B-4A5D-9E8F-%012X", n * 2654435761u, n);
  return text;
}

Node makeTab(int& count) {
  // The caller's counter is both the source of ids and the running total of nodes, so each node
  // must take exactly one number from it.
  int n = count++;
  return Node{.id = idFor(n), .kind = Node::Kind::tab, .title = "A page title number " + std::to_string(n),
              .url = "https://www.example.com/articles/" + std::to_string(n) + "?ref=sidebar"};
}

// 20 Spaces of two profiles, each with folders of tabs and splits in pinned
// and plain tabs and splits in today, plus 40 favorites: 10,000 nodes in all.
ArcLayout largeLayout() {
  ArcLayout layout;
  int count = 0;
  for (const char* profile : {"Default", "Work"}) {
    auto& favorites = layout.favoritesByProfile[profile];
    for (int i = 0; i < 20; ++i) favorites.push_back(makeTab(count));
  }
  for (int s = 0; s < 20 && count < layoutNodes; ++s) {
    // Space ids start at 1,000,000, clear of the node numbers, which end at 9,999. Spaces
    // themselves are not counted as nodes.
    Space space{.id = idFor(1'000'000 + s), .title = "Space " + std::to_string(s),
                .icon = "star", .color = sidebar::RGB{0.2, 0.4, 0.6}, .dark = s % 2 == 1,
                .profile = s < 12 ? "Default" : "Work"};
    // Each folder takes 17 numbers: itself, 12 tabs, a split and its 3 tabs. Five of them use 85
    // of the Space's 498.
    for (int f = 0; f < 5; ++f) {
      Node folder{.id = idFor(count++), .kind = Node::Kind::folder, .title = "Folder"};
      for (int t = 0; t < 12; ++t) folder.children.push_back(makeTab(count));
      Node split{.id = idFor(count++), .kind = Node::Kind::split};
      for (int t = 0; t < 3; ++t) split.children.push_back(makeTab(count));
      folder.children.push_back(std::move(split));
      space.pinned.push_back(std::move(folder));
    }
    // The limit is cumulative, so a split that runs past it is made up for by the next Space. The
    // fourth Space aims at 2,032, but a split begun at 2,030 ends at 2,033; the fifth starts there
    // and still stops at 2,530. The last split starts at 9,990, so the total comes to exactly
    // 10,000.
    while (count < 40 + (s + 1) * (layoutNodes - 40) / 20) {
      if (count % 10 == 0) {
        Node split{.id = idFor(count++), .kind = Node::Kind::split};
        split.children = {makeTab(count), makeTab(count)};
        space.today.push_back(std::move(split));
      } else {
        space.today.push_back(makeTab(count));
      }
    }
    layout.spaces.push_back(std::move(space));
  }
  // Reads the second Space's id, so it must come after the loop that fills the Spaces.
  layout.rules = {sidebar::RoutingRule{.hosts = {"github.com"}, .toSpace = true, .spaceID = layout.spaces[1].id}};
  return layout;
}

// Folders and splits count as well as the tabs in them: a folder from largeLayout gives 17.
int countNodes(const NodeList& nodes) {
  int n = 0;
  for (const auto& node : nodes) n += 1 + countNodes(node.children);
  return n;
}

const ArcLayout& sharedLayout() {
  // Built on first use and then shared by all the benchmarks, which can only read it. A wrong
  // total is reported on stderr, but the benchmarks still run.
  static const ArcLayout layout = [] {
    ArcLayout built = largeLayout();
    int total = 0;
    for (const auto& [profile, favorites] : built.favoritesByProfile) total += countNodes(favorites);
    for (const auto& space : built.spaces) total += countNodes(space.pinned) + countNodes(space.today);
    if (total != layoutNodes) std::fprintf(stderr, "layout has %d nodes\n", total);
    return built;
  }();
  return layout;
}

void decodeLayout(benchmark::State& state) {
  const std::string text = base::encodeJson(sharedLayout()).value();
  for (auto _ : state) {
    auto layout = base::decodeJson<ArcLayout>(text);
    benchmark::DoNotOptimize(layout);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(decodeLayout)->Unit(benchmark::kMillisecond);

void encodeLayout(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = base::encodeJson(sharedLayout());
    // Kept outside the loop because the text dies with its iteration; the layout is constant, so
    // the last size holds for all of them.
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(encodeLayout)->Unit(benchmark::kMillisecond);

void encodeLayoutPretty(benchmark::State& state) {
  for (auto _ : state) {
    auto text = base::encodeJson(sharedLayout(), base::JsonStyle::pretty);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(encodeLayoutPretty)->Unit(benchmark::kMillisecond);

// Every tab id of the layout, favorites included, in a fixed random order.
std::vector<std::string> shuffledTabIds() {
  std::vector<std::string> ids;
  auto collect = [&](const NodeList& nodes) {
    for (const auto& tab : sidebar::CommandSearch::flat(nodes)) ids.push_back(tab.id);
  };
  for (const auto& [profile, favorites] : sharedLayout().favoritesByProfile) collect(favorites);
  for (const auto& space : sharedLayout().spaces) {
    collect(space.pinned);
    collect(space.today);
  }
  // The fixed seed keeps the order the same from run to run, and mixing the ids keeps neighbors in
  // the layout from being visited in turn.
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  return ids;
}

// The hook keeps a reference to the caller's counter, so the counter must outlive the state:
// callers declare it first. The shared layout is passed as const, so changes to the state leave it
// as it was.
std::unique_ptr<SidebarState> stateWithHooks(int& activated) {
  auto state = std::make_unique<SidebarState>(std::make_shared<SidebarData>(sharedLayout()));
  state->onChange = [] {};
  state->onActivate = [&activated](const Node&) { ++activated; };
  return state;
}

// Clicks on tabs anywhere in the layout: select, stamp, find, split peers.
void activateTabs(benchmark::State& state) {
  const auto ids = shuffledTabIds();
  int activated = 0;
  auto sidebar = stateWithHooks(activated);
  for (auto _ : state) {
    // The index wraps around, so the list of ids is gone through again until the operations are
    // done.
    for (int i = 0; i < operations; ++i) sidebar->activate(ids[static_cast<std::size_t>(i) % ids.size()]);
  }
  benchmark::DoNotOptimize(activated);
  state.SetItemsProcessed(state.iterations() * operations);
}
BENCHMARK(activateTabs)->Unit(benchmark::kMillisecond);

// Keyboard stepping through the current Space's tabs, with Space switches.
void stepTabsAndSpaces(benchmark::State& state) {
  int activated = 0;
  auto sidebar = stateWithHooks(activated);
  for (auto _ : state) {
    for (int i = 0; i < operations; ++i) {
      // Of every eight steps, one switches Space by an offset, one goes to a Space by number and
      // six step through tabs. The offset is 1 at i = 0 and -1 at i = 8, so those switches
      // alternate; the numbers run from 1 to 5 (i = 1 gives 2, i = 9 gives 5).
      switch (i % 8) {
        case 0: sidebar->switchSpace(i % 16 < 8 ? 1 : -1); break;
        case 1: sidebar->switchTo(1 + i % 5); break;
        default: sidebar->selectTab(i % 3 == 0 ? -1 : 1); break;
      }
    }
  }
  benchmark::DoNotOptimize(activated);
  state.SetItemsProcessed(state.iterations() * operations);
}
BENCHMARK(stepTabsAndSpaces)->Unit(benchmark::kMillisecond);

// Browser focus reports selecting tabs, and the queries a redraw makes.
void selectAndQuery(benchmark::State& state) {
  const auto ids = shuffledTabIds();
  int activated = 0;
  auto sidebar = stateWithHooks(activated);
  std::size_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < operations; ++i) {
      sidebar->setSelectedTab(ids[static_cast<std::size_t>(i) % ids.size()]);
      // Adding up the lengths uses each query's result, so it cannot be optimized away; a
      // selection without a URL adds 0.
      sum += sidebar->selectedURL().value_or("").size();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * operations);
}
BENCHMARK(selectAndQuery)->Unit(benchmark::kMillisecond);

}  // namespace
