// One keystroke in the command bar: the rows for the typed text over a whole
// layout of 1,000, 10,000, 50,000 and 100,000 tabs (twenty Spaces, a tenth of the tabs
// pinned, a tenth inside folders, forty favorites). Titles are drawn from a
// fixed list of words, about one in four with a character outside ASCII (an
// accent, a dash, a CJK word), as web page titles are.
//
// Texts: "gar" (a few dozen matches), "e" (nearly everything matches), "zqx"
// (nothing does), "café" (outside ASCII), "example.com/x" (an address), and
// nothing at all (the bar as it opens: the current Space's Today tabs).
//
// The keystrokes search with the summary the open bar keeps, made once
// before they are timed, as the bar makes it when it opens; "open" times
// making it, "pairs" the blocks' pairs added a few frames later, and
// "unsummed" a keystroke ("e") without a summary.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "Random.hpp"

namespace {

using namespace sidebar;

const std::vector<std::string>& vocabulary() {
  static const std::vector<std::string> words = {
      "Weekly",  "Report",  "Meeting", "Notes",   "Design",    "Review",  "Pull",    "Request", "Issue",
      "Rust",    "Borrow",  "Checker", "Inbox",   "Calendar",  "Recipe",  "Sugar",   "Docs",    "Budget",
      "Travel",  "Flights", "Hotel",   "Weather", "Forecast",  "Music",   "Video",   "Paper",   "Thesis",
      "Kernel",  "Patch",   "Release", "Roadmap", "Dashboard", "Metrics", "Support", "Billing", "Account",
      "Gardens", "Café",    "Müller",  "naïve",   "日本語",    "Zürich",  "Straße",  "Résumé",  "Ελλάδα"};
  return words;
}

using bench::Random;

Node makeTab(Random& random, int number) {
  const auto& words = vocabulary();
  std::string title;
  const std::size_t count = 2 + random.below(4);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) title += random.below(6) == 0 ? " \u2013 " : " ";
    // Mostly ASCII words; the last nine words of the list are not.
    title += words[random.below(8) == 0 ? words.size() - 1 - random.below(9) : random.below(words.size() - 9)];
  }
  title += " " + std::to_string(number);
  Node tab{.id = "T" + std::to_string(number), .kind = Node::Kind::tab, .title = title};
  tab.url = "https://www.site" + std::to_string(number % 997) + ".example/" + words[random.below(36)] + "/" +
            std::to_string(number) + "?ref=sidebar";
  return tab;
}

struct Fixture {
  ArcLayout layout;
  std::vector<Node> favorites;
};

Fixture makeFixture(int tabs) {
  Random random;
  Fixture fixture;
  constexpr int spaces = 20;
  for (int s = 0; s < spaces; ++s) {
    fixture.layout.spaces.push_back(
        Space{.id = "S" + std::to_string(s), .title = "Space " + std::to_string(s), .profile = "Default"});
  }
  for (int i = 0; i < 40; ++i) fixture.favorites.push_back(makeTab(random, -1 - i));
  for (int i = 0; i < tabs; ++i) {
    Space& space = fixture.layout.spaces[static_cast<std::size_t>(i % spaces)];
    Node tab = makeTab(random, i);
    if (i % 10 == 0) {
      space.pinned.push_back(std::move(tab));
    } else if (i % 10 == 1) {
      space.today.push_back(Node{.id = "F" + std::to_string(i), .kind = Node::Kind::folder, .title = "Folder",
                                 .children = {std::move(tab)}});
    } else {
      space.today.push_back(std::move(tab));
    }
  }
  return fixture;
}

void keystroke(benchmark::State& state, const std::string& text) {
  const Fixture fixture = makeFixture(static_cast<int>(state.range(0)));
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::optional<std::string>("Bing"); };
  const CommandSearch::Summary summary(fixture.layout, fixture.favorites);
  for (auto _ : state) {
    auto rows = CommandSearch::results(text, fixture.layout, fixture.favorites, 3, 8, CommandSearch::BrowserPages::on,
                                       preferences, &summary);
    benchmark::DoNotOptimize(rows);
  }
}

// Opening the bar: the summary of every favorite and tab that its
// keystrokes search with, its blocks' pairs left for later as the bar does.
// Reports what the whole summary holds.
void open(benchmark::State& state) {
  const Fixture fixture = makeFixture(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    CommandSearch::Summary summary(fixture.layout, fixture.favorites, CommandSearch::Summary::Pairs::later);
    benchmark::DoNotOptimize(summary);
  }
  CommandSearch::Summary whole(fixture.layout, fixture.favorites);
  bytes = whole.bytes();
  state.counters["summary_MB"] = static_cast<double>(bytes) / 1e6;
}

// The blocks' pairs, made a few frames after the opening.
void pairs(benchmark::State& state) {
  const Fixture fixture = makeFixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    CommandSearch::Summary summary(fixture.layout, fixture.favorites, CommandSearch::Summary::Pairs::later);
    state.ResumeTiming();
    summary.addPairs();
    benchmark::DoNotOptimize(summary);
  }
}

// A keystroke with no summary to search with (as the first one was when the
// bar made it only after opening): every title is read.
void unsummed(benchmark::State& state) {
  const Fixture fixture = makeFixture(static_cast<int>(state.range(0)));
  const CommandSearch::Preferences preferences = [](std::string_view) { return std::optional<std::string>("Bing"); };
  for (auto _ : state) {
    auto rows = CommandSearch::results("e", fixture.layout, fixture.favorites, 3, 8, CommandSearch::BrowserPages::on,
                                       preferences);
    benchmark::DoNotOptimize(rows);
  }
}

// The floor: the same walk over every favorite and tab, touching its title
// and URL and nothing more.
void walk(benchmark::State& state) {
  const Fixture fixture = makeFixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t sum = 0;
    const auto touch = [&](const Node& node) {
      sum += static_cast<unsigned char>(node.title.empty() ? 0 : node.title.back());
      if (node.url && !node.url->empty()) sum += static_cast<unsigned char>(node.url->back());
    };
    for (const Node& favorite : fixture.favorites) touch(favorite);
    for (const Space& space : fixture.layout.spaces) {
      tree::forEachTab(space.pinned, touch);
      tree::forEachTab(space.today, touch);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void typical(benchmark::State& state) { keystroke(state, "gar"); }
void everything(benchmark::State& state) { keystroke(state, "e"); }
void nothing(benchmark::State& state) { keystroke(state, "zqx"); }
void accented(benchmark::State& state) { keystroke(state, "café"); }
void address(benchmark::State& state) { keystroke(state, "example.com/x"); }
void empty(benchmark::State& state) { keystroke(state, ""); }

BENCHMARK(walk)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(typical)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(everything)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(nothing)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(accented)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(address)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(empty)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(pairs)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(unsummed)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
