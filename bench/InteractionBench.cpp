// Input and animation on a sidebar column of 257 × 900 showing 500 rows in a
// lazy stack inside a scroll view, with the real text engine; each row keeps
// its hover in view state and shows its close button while hovered. Goals,
// as for a full frame: under 4 ms from a pointer move over a new row to the
// painted frame, and under 4 ms for one frame of a layout animation.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

const Color kText = Color::rgb255(29, 29, 36);

struct Row {
  std::string id;
  View body(Ctx& ctx) const {
    State<bool> hovered = ctx.state("hovered", false);
    View close = Symbol("xmark").font(Font::system(11, Font::Weight::semibold)).frame(24, 24).onTap([] {}).help("Close tab");
    return HStack(8, {Circle().fill(Color::rgb255(66, 133, 244)).frame(16, 16).frame(18, 18),
                      Text("Page title of " + id + " with some more words").font(Font::system(14)).lineLimit(1),
                      Spacer(0), If(*hovered, close)})
        .padding(EdgeInsets{0, 9, 0, 7})
        .frame({.height = 40})
        .background(If(*hovered, RoundedRectangle(10).fill(kText.opacity(0.06))))
        .contentShape(Shape::rectangle())
        .onHover([hovered](bool h) { hovered.set(h); })
        .onTap([] {})
        .padding(Edges::horizontal, 8)
        .id(id);
  }
};

struct Column {
  std::vector<std::string> ids;
  const base::Observed<bool>* open;
  View body(Ctx&) const {
    std::vector<std::string> shown = ids;
    if (!open->get()) shown.erase(shown.begin() + 1, shown.begin() + 6);  // a folder of five collapses
    return ScrollView(LazyVStack(1, {ForEach(shown, [](const std::string& id) { return id; },
                                             [](const std::string& id) { return Row{id}; })}))
        .foreground(kText);
  }
};

std::vector<std::string> ids() {
  std::vector<std::string> out;
  for (int i = 0; i < 500; ++i) out.push_back("tab-" + std::to_string(i));
  return out;
}

void paintFrame(Host& host, Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
  cairo_paint(cr);
  host.paint(cr);
  cairo_destroy(cr);
}

void PointerMoveToAnotherRow(benchmark::State& state) {
  PangoTextEngine text;
  base::Observed<bool> open{true};
  Host host(nullptr, text, Column{ids(), &open}, {257, 900});
  Bitmap target(257, 900);
  paintFrame(host, target);
  int i = 0;
  for (auto _ : state) {
    const double y = 20 + 41 * (++i % 20);
    host.handle(PointerEvent{.kind = PointerEvent::Kind::move, .location = {120, y}});
    paintFrame(host, target);  // rebuilds: one row left, one entered
  }
}
BENCHMARK(PointerMoveToAnotherRow)->Unit(benchmark::kMillisecond);

void LayoutAnimationFrame(benchmark::State& state) {
  PangoTextEngine text;
  base::ManualRunLoop loop;
  base::Observed<bool> open{false};
  Host host(&loop, text, Column{ids(), &open}, {257, 900});
  Bitmap target(257, 900);
  paintFrame(host, target);
  bool next = true;
  for (auto _ : state) {
    state.PauseTiming();
    withAnimation(Animation::easeOut(10), [&] { open.set(next); });  // long enough never to end here
    next = !next;
    loop.runPending();
    state.ResumeTiming();
    for (int frame = 0; frame < 10; ++frame) {
      loop.advance(Animator::kFrameInterval);
      paintFrame(host, target);
    }
  }
  state.counters["frames"] = benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LayoutAnimationFrame)->Unit(benchmark::kMillisecond);

}  // namespace
