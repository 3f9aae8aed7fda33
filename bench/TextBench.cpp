// What one keystroke in the command bar costs in text work: every candidate's
// title lower-cased, matched by prefix, by word and by containment, and its
// URL's host read. 1,000 tabs, a mix of ASCII and accented titles.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Base/Text.hpp"
#include "Base/Url.hpp"

namespace {

struct Tab {
  std::string title;
  std::string url;
};

std::vector<Tab> tabs() {
  std::vector<Tab> result;
  for (int i = 0; i < 1000; ++i) {
    const bool accented = i % 4 == 0;
    result.push_back({(accented ? "Café Müller – Gartenführung " : "My Garden Notes, part ") + std::to_string(i),
                      "https://www.garden" + std::to_string(i) + ".example/notes/" + std::to_string(i) + "?ref=bar"});
  }
  return result;
}

void searchOneKeystroke(benchmark::State& state) {
  const auto all = tabs();
  const std::string q = base::lowercased("gar");
  for (auto _ : state) {
    int scored = 0;
    for (const auto& tab : all) {
      const std::string t = base::lowercased(tab.title);
      const std::string h = base::lowercased(base::Url::hostOf(tab.url).value_or(""));
      if (base::hasPrefix(t, q)) {
        ++scored;
        continue;
      }
      bool word = false;
      for (const auto& w : base::words(t)) word = word || base::hasPrefix(w, q);
      if (word || base::hasPrefix(h, q) || base::contains(t, q) || base::contains(h, q)) ++scored;
    }
    benchmark::DoNotOptimize(scored);
  }
}
BENCHMARK(searchOneKeystroke)->Unit(benchmark::kMicrosecond);

void lowercaseTitle(benchmark::State& state) {
  const std::string title = "Café Müller – Gartenführung 42";
  for (auto _ : state) benchmark::DoNotOptimize(base::lowercased(title));
}
BENCHMARK(lowercaseTitle);

void parseUrl(benchmark::State& state) {
  const std::string url = "https://www.garden.example/notes/42?ref=bar#top";
  for (auto _ : state) benchmark::DoNotOptimize(base::Url::parse(url));
}
BENCHMARK(parseUrl);

}  // namespace
