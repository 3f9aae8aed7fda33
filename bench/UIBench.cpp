// A sidebar column of 257 × 900 showing 500 rows (each like a node row: a
// favicon, a title, a spacer, a close button on the hovered row, a card
// behind the selected one) in a lazy stack inside a scroll view, with the
// real text engine. Goals: a full frame (build, layout, paint) under 4 ms,
// and only the visible rows built.
//
// RebuildAfterScrollingThrough/N: N rows that keep view state, scrolled
// through to the end and back, so that every row was built and keeps its
// state; then one change to the top row and a rebuild, each iteration. Its
// time, and the views the store looks at (store_visits), stay flat as N
// grows: the rows built before and out of sight are not walked.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <span>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

const Color kText = Color::rgb255(29, 29, 36);
const Color kMuted = Color::rgb255(110, 110, 120);

class Model {
 public:
  Model() {
    for (int i = 0; i < 500; ++i) ids_.push_back("tab-" + std::to_string(i));
  }
  const std::vector<std::string>& ids() const { return ids_; }
  const std::string& hovered() const { return hovered_(); }
  void setHovered(std::string id) { hovered_.set(std::move(id)); }
  const std::string& selected() const { return selected_(); }

 private:
  std::vector<std::string> ids_;
  base::Observed<std::string> hovered_{std::string("tab-3")};
  base::Observed<std::string> selected_{std::string("tab-1")};
};

struct CloseButton {
  View body(Ctx&) const {
    return Symbol("xmark")
        .font(Font::system(11, Font::Weight::semibold))
        .foreground(kMuted)
        .frame(24, 24)
        .background(RoundedRectangle(6).fill(kText.opacity(0.1)))
        .help("Close tab");
  }
};

struct BenchRow {
  const Model* model;
  std::string id;
  View body(Ctx&) const {
    const bool hovered = model->hovered() == id;
    const bool selected = model->selected() == id;
    return HStack(8, {Circle().fill(Color::rgb255(66, 133, 244)).frame(16, 16).frame(18, 18),
                      Text("Page title of " + id + " with some more words").font(Font::system(14)).lineLimit(1),
                      Spacer(0), If(hovered, CloseButton{})})
        .padding(EdgeInsets{0, 9, 0, 7})
        .frame({.height = 40})
        .background(If(selected, RoundedRectangle(10).fill(Color::white()).shadow(Color::black().opacity(0.08), 2, 0, 1),
                       If(hovered, RoundedRectangle(10).fill(kText.opacity(0.06)))))
        .padding(Edges::horizontal, 8)
        .id(id);
  }
};

struct Column {
  const Model* model;
  View body(Ctx&) const {
    const Model* m = model;
    return ScrollView(LazyVStack(1, {ForEach(m->ids(), [](const std::string& id) { return id; },
                                             [m](const std::string& id) { return BenchRow{m, id}; })})
                          .padding(Edges::top, 3))
        .foreground(kText);
  }
};

void paintFrame(Host& host, Bitmap& target) {
  cairo_t* cr = cairo_create(target.surface());
  cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
  cairo_paint(cr);
  host.paint(cr);
  cairo_destroy(cr);
}

void FullFrame(benchmark::State& state) {
  PangoTextEngine text;
  Model model;
  Host host(nullptr, text, Column{&model}, {257, 900});
  Bitmap target(257, 900);
  for (auto _ : state) {
    host.setRoot(Column{&model});  // a whole new tree each time
    paintFrame(host, target);
  }
  state.counters["bodies"] = host.lastBodies();
}
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);

void RebuildAfterOneChange(benchmark::State& state) {
  PangoTextEngine text;
  Model model;
  Host host(nullptr, text, Column{&model}, {257, 900});
  Bitmap target(257, 900);
  paintFrame(host, target);
  int i = 0;
  for (auto _ : state) {
    model.setHovered("tab-" + std::to_string(++i % 20));  // the pointer moves to another row
    paintFrame(host, target);
  }
  state.counters["bodies"] = host.lastBodies();
}
BENCHMARK(RebuildAfterOneChange)->Unit(benchmark::kMillisecond);

struct StatefulRow {
  std::string id;
  const base::Observed<int>* tick;
  View body(Ctx& ctx) const {
    State<int> taps = ctx.state("taps", 0);
    std::string title = id + " " + std::to_string(*taps);
    if (id == "row-0") title += " " + std::to_string((*tick)());
    return Text(title).font(Font::system(13)).lineLimit(1).frame({.height = 20});
  }
};

struct ScrolledColumn {
  const std::vector<std::string>* ids;
  const base::Observed<int>* tick;
  State<double>* offset;
  View body(Ctx& ctx) const {
    *offset = ctx.state("offset", 0.0);
    const base::Observed<int>* t = tick;
    // Over the list where it stands, under a revision, as the sidebar shows
    // its model's lists: the keys are not compared again at each build.
    return ScrollView(*offset, LazyVStack(1, {ForEachIn(std::span<const std::string>(*ids), 1,
                                                         [](const std::string& id) { return id; },
                                                         [t](const std::string& id) { return StatefulRow{id, t}; })}));
  }
};

void RebuildAfterScrollingThrough(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  std::vector<std::string> ids;
  for (int i = 0; i < rows; ++i) ids.push_back("row-" + std::to_string(i));
  base::Observed<int> tick{0};
  State<double> offset;
  PangoTextEngine text;
  Host host(nullptr, text, ScrolledColumn{&ids, &tick, &offset}, {257, 900});
  host.layout();
  for (double at = 0; at < rows * 21.0; at += 800) {
    offset.set(at);
    host.layout();
  }
  offset.set(0);
  host.layout();
  const std::size_t kept = host.states().viewCount();
  const std::size_t visitsBefore = host.states().visits();
  int i = 0;
  for (auto _ : state) {
    tick.set(++i);
    host.layout();
  }
  state.counters["kept_views"] = static_cast<double>(kept);
  state.counters["store_visits"] =
      static_cast<double>(host.states().visits() - visitsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(RebuildAfterScrollingThrough)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
