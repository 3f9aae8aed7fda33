// What an observed field costs over a plain one: reads outside any scope
// (the model's own work), reads inside a view's scope, and writes nobody
// observes.

#include <benchmark/benchmark.h>

#include "Base/Observed.hpp"

namespace {

void plainRead(benchmark::State& state) {
  int field = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(field);
    int value = field;
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(plainRead);

void observedReadOutsideAnyScope(benchmark::State& state) {
  base::Observed<int> field(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(field);
    int value = field.get();
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(observedReadOutsideAnyScope);

// A view body reading the same few fields many times, as rows of a list do.
void observedReadsInsideAScope(benchmark::State& state) {
  base::Observed<int> fields[8];
  for (auto _ : state) {
    base::ObservationScope scope;
    int sum = 0;
    for (int row = 0; row < 100; ++row) sum += fields[row % 8].get();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(observedReadsInsideAScope);

void unobservedSet(benchmark::State& state) {
  base::Observed<int> field(0);
  int next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(field.set(++next));
}
BENCHMARK(unobservedSet);

}  // namespace
