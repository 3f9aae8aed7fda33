// Repainting only what changed: a window painted again and again over its
// own pixels (Host::paintChanges) must show exactly what one painted whole
// shows, after every kind of change a list window sees; and for a change in
// one row, only about that row is painted.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "UI/Bitmap.hpp"
#include "UI/Host.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/Painter.hpp"
#include "UI/Views.hpp"
#include "Support/Frames.hpp"

using namespace ui;

namespace {

struct Item {
  std::string id;
  std::string title;
  bool operator==(const Item&) const = default;
};

class Model {
 public:
  const std::vector<Item>& items() const { return items_(); }
  void setItems(std::vector<Item> items) { items_.set(std::move(items)); }
  const std::string& selected() const { return selected_(); }
  void select(std::string id) { selected_.set(std::move(id)); }
  const std::string& header() const { return header_(); }
  void setHeader(std::string text) { header_.set(std::move(text)); }

 private:
  base::Observed<std::vector<Item>> items_{std::vector<Item>()};
  base::Observed<std::string> selected_{std::string()};
  base::Observed<std::string> header_{std::string("Today")};
};

constexpr double kRowHeight = 30;

// A row much like the sidebar's: a symbol and a title on a rounded card with
// a shadow when selected, a fill when hovered.
struct Row {
  Item item;
  Model* model = nullptr;

  View body(Ctx& ctx) const {
    const State<bool> hovered = ctx.state("hovered", false);
    const bool selected = model->selected() == item.id;
    const Color card = selected ? Color::white() : hovered.get() ? Color::black().opacity(0.08) : Color::clear();
    return HStack(8, {Symbol("globe").font(Font{14}), Text(item.title).lineLimit(1), Spacer()})
        .padding(EdgeInsets{0, 10, 0, 10})
        .frame({.height = kRowHeight})
        .background(RoundedRectangle(8).fill(card).shadow(Color::black().opacity(selected ? 0.2 : 0), 4, 0, 1))
        .onHover([hovered](bool inside) { hovered.set(inside); });
  }
  bool operator==(const Row& other) const { return item == other.item && model == other.model; }
};

struct Window {
  Model* model = nullptr;

  View body(Ctx& ctx) const {
    const State<double> offset = ctx.state("offset", 0.0);
    Model* m = model;
    View list = ScrollView(offset, LazyVStack(2, {ForEach(model->items(), [](const Item& i) { return i.id; },
                                                          [m](const Item& i) { return Row{i, m}; })}));
    // The list fades out at its foot, as the sidebar's does.
    list = list.mask(Rectangle().fill(LinearGradient::evenly({Color::black(), Color::black(), Color::black().opacity(0)})));
    return VStack(0, {Text(model->header()).font(Font{18, Font::Weight::semibold}).padding(8), list})
        .background(Color::rgb(0.93, 0.94, 0.97));
  }
};

std::vector<Item> items(int count) {
  std::vector<Item> out;
  for (int i = 0; i < count; ++i) out.push_back({"tab-" + std::to_string(i), "A page with a title " + std::to_string(i)});
  return out;
}

constexpr base::Size kSize{240, 400};

// The window's pixels, painted again where they changed.
class Incremental {
 public:
  explicit Incremental(Model& model, base::RunLoop* loop = nullptr)
      : host_(loop, text_, Window{&model}, kSize), target_(240, 400) {}

  base::Rect paint() {
    cairo_t* cr = cairo_create(target_.surface());
    const base::Rect changed = host_.paintChanges(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target_.surface());
    return changed;
  }
  // The tree painted last (not built again) painted whole on fresh pixels.
  Bitmap whole() { return render(*host_.tree(), kSize, text_); }
  const Bitmap& pixels() const { return target_; }
  Host& host() { return host_; }

 private:
  PangoTextEngine text_;
  Host host_;
  Bitmap target_;
};

// Where two images differ first, or nothing.
std::string firstDifference(const Bitmap& a, const Bitmap& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " differs";
      }
    }
  }
  return "";
}

void hover(Host& host, base::Point at) {
  PointerEvent move;
  move.kind = PointerEvent::Kind::move;
  move.location = at;
  host.handle(move);
}

void scroll(Host& host, double dy) {
  ScrollEvent event;
  event.location = {120, 200};
  event.dy = dy;
  event.precise = true;
  host.handle(event);
}

// The frame of the first text node showing `text`.
std::optional<base::Rect> frameOfText(const Node& node, std::string_view text) {
  if (node.text() == text) return node.frame();
  for (const NodePtr& child : node.children()) {
    if (auto found = frameOfText(*child, text)) return found;
  }
  return std::nullopt;
}

}  // namespace

TEST(Damage, EachChangePaintedWhereItChangedShowsWhatAWholePaintShows) {
  struct Change {
    const char* what;
    std::function<void(Model&, Host&)> make;
  };
  const std::vector<Change> changes = {
      {"a title", [](Model& m, Host&) {
         std::vector<Item> next = m.items();
         next[3].title = "Renamed to something longer than before";
         m.setItems(next);
       }},
      // Cut short, both fill the row's room alike: only the glyphs differ.
      {"a title cut short", [](Model& m, Host&) {
         std::vector<Item> next = m.items();
         next[5].title = "A title far too long for the row that shows it, cut short";
         m.setItems(next);
       }},
      {"another title cut short in the same room", [](Model& m, Host&) {
         std::vector<Item> next = m.items();
         next[5].title = "Another title too long for the row that shows it, cut short";
         m.setItems(next);
       }},
      {"a row added", [](Model& m, Host&) {
         std::vector<Item> next = m.items();
         next.insert(next.begin() + 2, Item{"new", "A new page"});
         m.setItems(next);
       }},
      {"a row removed", [](Model& m, Host&) {
         std::vector<Item> next = m.items();
         next.erase(next.begin() + 1);
         m.setItems(next);
       }},
      {"rows reordered", [](Model& m, Host&) {
         std::vector<Item> next = m.items();
         std::swap(next[0], next[4]);
         m.setItems(next);
       }},
      {"a selection", [](Model& m, Host&) { m.select("tab-5"); }},
      {"another selection", [](Model& m, Host&) { m.select("tab-2"); }},
      {"a hover", [](Model&, Host& h) { hover(h, {100, 150}); }},
      {"the hover moved on", [](Model&, Host& h) { hover(h, {100, 190}); }},
      {"scrolled down", [](Model&, Host& h) { scroll(h, -45); }},
      {"scrolled back a little", [](Model&, Host& h) { scroll(h, 13.5); }},
      {"the header", [](Model& m, Host&) { m.setHeader("Yesterday"); }},
      {"nothing", [](Model&, Host&) {}},
  };

  Model model;
  model.setItems(items(40));
  Incremental window(model);
  window.paint();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make(model, window.host());
    window.paint();
    EXPECT_EQ(firstDifference(window.pixels(), window.whole()), "");
  }
}

TEST(Damage, OneTitleRepaintsAboutItsRowAndNothingChangedRepaintsNothing) {
  Model model;
  model.setItems(items(10000));
  Incremental window(model);
  EXPECT_EQ(window.paint(), (base::Rect{0, 0, 240, 400}));  // the first paint is whole

  std::vector<Item> next = model.items();
  next[3].title = "Renamed";
  model.setItems(next);
  const base::Rect changed = window.paint();
  EXPECT_FALSE(changed.isEmpty());
  // The title with its glyphs' room, not the window.
  const std::optional<base::Rect> title = frameOfText(window.host().layout(), "Renamed");
  ASSERT_TRUE(title);
  EXPECT_TRUE(changed.contains(*title));
  EXPECT_LE(changed.height(), 3 * kRowHeight);

  EXPECT_TRUE(window.paint().isEmpty());
  window.host().repaintAll();
  EXPECT_EQ(window.paint(), (base::Rect{0, 0, 240, 400}));
}

// While changes animate, every paint (the frame's, or one that comes before
// the frame and builds the tree itself) shows what a whole paint shows; and
// a build that no paint showed is compared with what was painted, not with
// itself: a title changed there and kept through an animated build, whose
// nodes are all built anew, is still painted again.
TEST(Damage, EveryPaintWhileChangesAnimateShowsWhatAWholePaintShows) {
  struct Step {
    const char* what;
    std::function<void(Model&)> make;
    bool paintBeforeTheFrame;  // also painted while the rebuild waits for its frame
    bool buildUnpainted;       // built once more, unpainted, before the frames go on
  };
  auto animated = [](std::function<void(Model&)> change) {
    return [change](Model& m) { withAnimation(Animation::easeInOut(0.25), [&] { change(m); }); };
  };
  const std::vector<Step> steps = {
      // Digits share one width: only the glyphs differ, not the frames.
      {"a title changed in a build that no paint shows",
       [](Model& m) {
         std::vector<Item> next = m.items();
         next[3].title = "A page with a title 8";
         m.setItems(next);
       },
       false, true},
      {"then a selection animated, building every row anew", animated([](Model& m) { m.select("tab-6"); }), false,
       false},
      {"rows added with animation", animated([](Model& m) {
         std::vector<Item> next = m.items();
         next.insert(next.begin() + 1, {Item{"new-1", "A new page"}, Item{"new-2", "Another new page"}});
         m.setItems(next);
       }),
       true, false},
      {"a row removed with animation, painted before each frame too", animated([](Model& m) {
         std::vector<Item> next = m.items();
         next.erase(next.begin());
         m.setItems(next);
       }),
       true, true},
      {"rows reordered with animation", animated([](Model& m) {
         std::vector<Item> next = m.items();
         std::swap(next[1], next[5]);
         m.setItems(next);
       }),
       false, true},
      {"the header changed with animation", animated([](Model& m) { m.setHeader("A much longer header"); }), true,
       false},
  };

  base::ManualRunLoop loop;
  Model model;
  model.setItems(items(40));
  Incremental window(model, &loop);
  loop.runPending();
  window.paint();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.make(model);
    if (step.paintBeforeTheFrame) {
      loop.runPending();
      window.paint();
      EXPECT_EQ(firstDifference(window.pixels(), window.whole()), "") << "painted before the frame";
    }
    if (step.buildUnpainted) {
      testsupport::settle(loop, window.host());
      window.host().layout();
      continue;  // the next step's paints show it
    }
    for (int frame = 0; frame * Animator::kFrameInterval < 0.35; ++frame) {
      testsupport::nextFrame(loop);
      window.paint();
      ASSERT_EQ(firstDifference(window.pixels(), window.whole()), "") << "frame " << frame;
    }
  }
}
