// The text work the application falls back on where a fast path does not
// apply: an accented title lower-cased with Unicode's full mapping, and a URL
// parsed whole. The command search itself is measured by CommandSearchBench.

#include <benchmark/benchmark.h>

#include <string>

#include "Base/Text.hpp"
#include "Base/Url.hpp"

namespace {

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
