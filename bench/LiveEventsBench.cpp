// Browser events on a large sidebar: 100,000 mixed events (pages becoming
// live, address and title reports, focus changes, closings) applied to a
// layout of 5,000 tabs over 20 Spaces, as a busy browser sends them.
//
// The mix per 100 events: 55 updated, 20 focused, 15 live, 10 closed. A
// closed Today tab leaves the layout for the archive and a new page takes its
// place (live, then updated, which adds it to the current Space), so the
// layout keeps its size; a closed pinned tab stays and is archived.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "Base/Check.hpp"
#include "Base/Json.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace {

using sidebar::ArcLayout;
using sidebar::BridgeEvent;
using sidebar::Node;
using sidebar::SidebarData;
using sidebar::SidebarState;
using sidebar::Space;

namespace {
// A page key the benchmark knows to be usable.
sidebar::PageKey page(const std::string& text) {
  std::optional<sidebar::PageKey> key = sidebar::PageKey::from(text);
  QV_CHECK(key);
  return *key;
}
}  // namespace

constexpr int spaces = 20;
constexpr int tabsPerSpace = 250;  // 5,000 tabs
constexpr int events = 100'000;
constexpr int liveAtStart = 1'000;

std::string idFor(unsigned n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-1C2B-4A5D-9E8F-%012X", n * 2654435761u, n);
  return text;
}

Node makeTab(unsigned n) {
  return Node{.id = idFor(n), .kind = Node::Kind::tab, .title = "A page title number " + std::to_string(n),
              .url = "https://www.example.com/articles/" + std::to_string(n) + "?ref=sidebar"};
}

// Each Space: pinned tabs in folders of ten; `todayPerSpace` today tabs,
// every tenth pair in a split.
ArcLayout largeLayout(int todayPerSpace) {
  const int pinnedPerSpace = tabsPerSpace - todayPerSpace;
  ArcLayout layout;
  unsigned count = 0;
  for (int s = 0; s < spaces; ++s) {
    Space space{.id = idFor(1'000'000 + s), .title = "Space " + std::to_string(s), .profile = "Default"};
    for (int t = 0; t < pinnedPerSpace; t += 10) {
      Node folder{.id = idFor(2'000'000 + count), .kind = Node::Kind::folder, .title = "Folder"};
      for (int f = t; f < std::min(t + 10, pinnedPerSpace); ++f) folder.children.push_back(makeTab(count++));
      space.pinned.push_back(std::move(folder));
    }
    for (int t = pinnedPerSpace; t < tabsPerSpace;) {
      if (t % 10 == 0 && t + 1 < tabsPerSpace) {
        Node split{.id = idFor(3'000'000 + count), .kind = Node::Kind::split};
        split.children = {makeTab(count), makeTab(count + 1)};
        count += 2;
        t += 2;
        space.today.push_back(std::move(split));
      } else {
        space.today.push_back(makeTab(count++));
        ++t;
      }
    }
    layout.spaces.push_back(std::move(space));
  }
  return layout;
}

struct Workload {
  ArcLayout layout;
  std::vector<BridgeEvent> warmUp;  // makes the first pages live
  std::vector<BridgeEvent> events;
};

// Generates the events from a small simulation of the browser: which pages
// are live, and which are Today tabs (those leave the layout when closed).
Workload makeWorkload(int todayPerSpace) {
  Workload work{.layout = largeLayout(todayPerSpace)};
  std::mt19937 random(11);
  std::vector<std::string> idle;   // in the layout, not live
  std::vector<std::string> live;   // live
  std::unordered_set<std::string> today;
  std::deque<std::string> fresh;   // new pages waiting to become live
  unsigned next = 10'000'000;

  for (const auto& space : work.layout.spaces) {
    for (const auto& node : space.pinned) {
      for (const auto& child : node.children) idle.push_back(child.id);
    }
    for (const auto& node : space.today) {
      if (node.isTab()) {
        idle.push_back(node.id);
        today.insert(node.id);
      } else {
        for (const auto& child : node.children) {
          idle.push_back(child.id);
          today.insert(child.id);
        }
      }
    }
  }
  std::shuffle(idle.begin(), idle.end(), random);
  auto takeRandom = [&](std::vector<std::string>& from) {
    std::size_t at = random() % from.size();
    std::string key = std::move(from[at]);
    from[at] = std::move(from.back());
    from.pop_back();
    return key;
  };
  for (int i = 0; i < liveAtStart; ++i) {
    std::string key = takeRandom(idle);
    work.warmUp.push_back({BridgeEvent::Live{page(key)}});
    live.push_back(std::move(key));
  }

  auto pickLive = [&] { return live[random() % live.size()]; };
  while (static_cast<int>(work.events.size()) < events) {
    unsigned roll = random() % 100;
    if (roll < 55) {
      unsigned n = random();
      work.events.push_back({BridgeEvent::Updated{.key = page(pickLive()),
                                                  .url = "https://news.example.org/story/" + std::to_string(n),
                                                  .title = "Story " + std::to_string(n),
                                                  .loading = n % 2 == 0}});
    } else if (roll < 75) {
      work.events.push_back({BridgeEvent::Focused{page(pickLive())}});
    } else if (roll < 90) {
      std::string key;
      if (!fresh.empty()) {
        key = std::move(fresh.front());
        fresh.pop_front();
        today.insert(key);
      } else if (!idle.empty()) {
        key = takeRandom(idle);
      } else {
        continue;
      }
      work.events.push_back({BridgeEvent::Live{page(key)}});
      // A new page reports its address at once, which adds it to the layout.
      work.events.push_back({BridgeEvent::Updated{.key = page(key), .url = "https://new.example/", .title = "New"}});
      live.push_back(std::move(key));
    } else if (live.size() > 100) {
      std::string key = takeRandom(live);
      work.events.push_back({BridgeEvent::Closed{page(key)}});
      if (today.erase(key) > 0) {
        fresh.push_back(idFor(next++));
      } else {
        idle.push_back(std::move(key));
      }
    }
  }
  work.events.resize(events);
  return work;
}

// The argument is the number of Today tabs per Space (the rest are pinned).
// Closing a Today tab copies that Space's whole Today list into its archive
// entry (to put the tab back in place later), so long Today lists make
// closings dearer.
void applyLiveEvents(benchmark::State& state) {
  const Workload work = makeWorkload(static_cast<int>(state.range(0)));
  std::size_t archived = 0;
  std::size_t savedBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_shared<SidebarData>(work.layout);
    auto sidebar = std::make_unique<SidebarState>(data);
    int saves = 0;
    data->onChange = [&saves] { ++saves; };
    sidebar->onChange = [] {};
    for (const auto& event : work.warmUp) sidebar->apply(event);
    state.ResumeTiming();

    for (const auto& event : work.events) sidebar->apply(event);

    state.PauseTiming();
    archived = sidebar->archive().size();
    // What the next save writes: the layout, and the archive the run made.
    savedBytes = base::encodeJson(sidebar->saved()).value().size();
    benchmark::DoNotOptimize(saves);
    sidebar.reset();
    data.reset();
    state.ResumeTiming();
  }
  state.counters["archived"] = static_cast<double>(archived);
  state.counters["saved_MB"] = static_cast<double>(savedBytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(applyLiveEvents)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
