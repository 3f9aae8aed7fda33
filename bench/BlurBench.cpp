// A blurred layer as large as the stage of the welcome window's
// demonstrations (700 × 344: three columns of rows with text), painted into
// a 740 × 360 frame. Goals: a frame whose blur radius changes (the layer
// blurring in) under 16 ms, so the change runs at 60 frames a second; a
// frame where nothing under the blur changed a small part of that, since the
// blur is taken from the cache.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

View column(int index) {
  std::vector<View> rows;
  for (int i = 0; i < 12; ++i) {
    rows.push_back(HStack(8, {RoundedRectangle(4).fill(Color::rgb(0.3, 0.5, 0.9)).frame(16, 16),
                              Text("Column " + std::to_string(index) + " row " + std::to_string(i)).lineLimit(1),
                              Spacer()})
                       .padding(6)
                       .background(RoundedRectangle(8).fill(Color::gray(1, i == 2 ? 0.12 : 0.04))));
  }
  return VStack(4, std::move(rows)).padding(10).frame(220, 344).background(RoundedRectangle(12).fill(Color::gray(1, 0.06)));
}

View layer(double radius) {
  return HStack(10, {column(0), column(1), column(2)}).frame(700, 344).foreground(Color::white()).blur(radius);
}

void paintFrame(Host& host, Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  host.paint(cr);
  cairo_destroy(cr);
}

void BlurringIn(benchmark::State& state) {
  PangoTextEngine text;
  Host host(nullptr, text, layer(6), {740, 360});
  Bitmap target(740, 360);
  int i = 0;
  for (auto _ : state) {
    host.setRoot(layer(6 - 0.001 * (++i % 1000)));  // a radius not seen before: blurred anew
    paintFrame(host, target);
  }
}
BENCHMARK(BlurringIn)->Unit(benchmark::kMillisecond);

void Unchanged(benchmark::State& state) {
  PangoTextEngine text;
  Host host(nullptr, text, layer(6), {740, 360});
  Bitmap target(740, 360);
  paintFrame(host, target);
  for (auto _ : state) {
    host.setRoot(layer(6));
    paintFrame(host, target);
  }
}
BENCHMARK(Unchanged)->Unit(benchmark::kMillisecond);

// The same frame with no blur at all, for the cost of the rest.
void WithoutBlur(benchmark::State& state) {
  PangoTextEngine text;
  Host host(nullptr, text, layer(0), {740, 360});
  Bitmap target(740, 360);
  for (auto _ : state) {
    host.setRoot(layer(0));
    paintFrame(host, target);
  }
}
BENCHMARK(WithoutBlur)->Unit(benchmark::kMillisecond);

}  // namespace
