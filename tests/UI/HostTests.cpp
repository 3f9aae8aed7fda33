// A host redraws on the next loop turn after a model it shows changes, or a
// view's state is set; at most once a frame however many changes arrive.

#include "UI/Host.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Support/Frames.hpp"
#include "UI/Animator.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

class Panel {
 public:
  const std::string& title() const { return title_(); }
  void setTitle(std::string t) { title_.set(std::move(t)); }
  int unshown() const { return unshown_(); }
  void setUnshown(int v) { unshown_.set(v); }

 private:
  base::Observed<std::string> title_{std::string("A")};
  base::Observed<int> unshown_{0};
};

struct PanelView {
  const Panel* panel;
  View body(Ctx&) const { return VStack({Text(panel->title())}); }
};

struct Toggle {
  State<bool>* out;
  View body(Ctx& ctx) const {
    *out = ctx.state("on", false);
    return Text(**out ? "on" : "off");
  }
};

struct Fixture {
  base::ManualRunLoop loop;
  Panel panel;
  TestHost host{PanelView{&panel}, {200, 100}, {.loop = &loop}};
  int redrawn = 0;
  base::Subscription counting = host.host().redrawn().connect([this] { ++redrawn; });
};

}  // namespace

TEST(Host, RedrawsOnTheNextTurnAfterAModelItShowsChanges) {
  Fixture f;
  ASSERT_NE(f.host.findText("A"), nullptr);
  EXPECT_EQ(f.host.host().builds(), 1u);

  f.panel.setTitle("B");
  EXPECT_EQ(f.host.host().builds(), 1u);  // not inside the change
  f.loop.runPending();
  EXPECT_EQ(f.host.host().builds(), 2u);
  EXPECT_EQ(f.redrawn, 1);
  EXPECT_NE(f.host.findText("B"), nullptr);
}

TEST(Host, RedrawsOncePerTurnHoweverManyChangesArrive) {
  Fixture f;
  f.host.root();
  f.panel.setTitle("B");
  f.panel.setTitle("C");
  f.panel.setTitle("D");
  f.loop.runPending();
  f.loop.runPending();
  EXPECT_EQ(f.host.host().builds(), 2u);
  EXPECT_EQ(f.redrawn, 1);
  EXPECT_NE(f.host.findText("D"), nullptr);

  f.panel.setTitle("E");  // and again after the redraw, at the next frame
  f.loop.advance(Animator::kFrameInterval);
  EXPECT_EQ(f.host.host().builds(), 3u);
}

// Events pour in, a hundred a turn and eight turns a frame: the host rebuilds
// once a frame, never in between, and the last change is shown once they
// stop.
TEST(Host, RebuildsAtMostOnceAFrameHoweverManyChangesAndTurnsCome) {
  Fixture f;
  f.host.root();
  std::vector<double> redrawnAt;
  base::Subscription noting = f.host.host().redrawn().connect([&] { redrawnAt.push_back(f.loop.clock().monotonic()); });
  int title = 0;
  // 30 turns: three and three quarter frames.
  for (int turn = 0; turn < 30; ++turn) {
    for (int change = 0; change < 100; ++change) f.panel.setTitle(std::to_string(++title));
    f.loop.advance(Animator::kFrameInterval / 8);
  }
  // The first change at once, then one a frame.
  EXPECT_EQ(redrawnAt.size(), 4u);
  EXPECT_EQ(f.host.host().builds(), 5u);
  for (std::size_t i = 1; i < redrawnAt.size(); ++i) {
    EXPECT_GE(redrawnAt[i] - redrawnAt[i - 1], Animator::kFrameInterval - 1e-9) << i;
  }
  f.loop.advance(Animator::kFrameInterval);
  EXPECT_EQ(f.host.host().builds(), 6u);
  EXPECT_NE(f.host.findText(std::to_string(title)), nullptr);
  f.loop.advance(1);
  EXPECT_EQ(f.host.host().builds(), 6u);  // nothing changed since
}

// Behind a flood every timer fires at the end of a turn, after its due time:
// here turns of 6 ms each, with changes in every one. The frames still come
// at the frame rate on average, the lateness of one not pushing back the
// next; a frame at least one turn late shows the first change at once again.
TEST(Host, FramesThatFireLateKeepTheFrameRate) {
  Fixture f;
  f.host.root();
  std::vector<double> redrawnAt;
  base::Subscription noting = f.host.host().redrawn().connect([&] { redrawnAt.push_back(f.loop.clock().monotonic()); });
  const double turn = 0.006;
  const double start = f.loop.clock().monotonic();
  int title = 0;
  while (f.loop.clock().monotonic() - start < 1.0) {
    f.panel.setTitle(std::to_string(++title));
    f.loop.manualClock().advance(turn);
    f.loop.runPending();
  }
  // 60 a second, not one every three turns (18 ms: 55 a second).
  EXPECT_GE(redrawnAt.size(), 59u);
  EXPECT_LE(redrawnAt.size(), 61u);
  for (std::size_t i = 1; i < redrawnAt.size(); ++i) {
    EXPECT_GE(redrawnAt[i] - redrawnAt[i - 1], 2 * turn - 1e-9) << i;  // never two in a row
  }

  // After a pause the cadence starts again from the change that ends it.
  f.loop.manualClock().advance(0.5);
  const std::size_t before = redrawnAt.size();
  f.panel.setTitle("after the pause");
  f.loop.runPending();
  EXPECT_EQ(redrawnAt.size(), before + 1) << "at once";
  f.panel.setTitle("a turn later");
  f.loop.manualClock().advance(turn);
  f.loop.runPending();
  EXPECT_EQ(redrawnAt.size(), before + 1) << "within a frame of the last";
  f.loop.manualClock().advance(Animator::kFrameInterval);
  f.loop.runPending();
  EXPECT_EQ(redrawnAt.size(), before + 2);
  EXPECT_NE(f.host.findText("a turn later"), nullptr);
}

// A change after a quiet frame is shown on the next turn, a click say; one
// within a frame of the last rebuild waits for the next frame.
TEST(Host, RebuildsOnTheNextTurnAfterAQuietFrameAndAtTheNextFrameWithinOne) {
  struct Case {
    const char* name;
    double quiet;  // seconds since the last rebuild
    bool atOnce;
  };
  for (const Case& c : {Case{"a second", 1.0, true}, Case{"just over a frame", Animator::kFrameInterval * 1.01, true},
                        Case{"half a frame", Animator::kFrameInterval / 2, false},
                        Case{"none", 0, false}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.host.root();
    f.panel.setTitle("B");
    f.loop.runPending();
    ASSERT_EQ(f.host.host().builds(), 2u);
    if (c.quiet > 0) f.loop.advance(c.quiet);
    f.panel.setTitle("C");
    f.loop.runPending();
    f.loop.runPending();
    EXPECT_EQ(f.host.host().builds(), c.atOnce ? 3u : 2u);
    EXPECT_EQ(f.redrawn, c.atOnce ? 2 : 1);
    f.loop.advance(Animator::kFrameInterval);
    EXPECT_EQ(f.host.host().builds(), 3u);
    EXPECT_EQ(f.redrawn, 2);
  }
}

TEST(Host, IgnoresChangesOfFieldsItDoesNotShowAndWritesOfEqualValues) {
  Fixture f;
  f.host.root();
  f.panel.setUnshown(5);
  f.panel.setTitle("A");
  f.loop.runPending();
  EXPECT_EQ(f.host.host().builds(), 1u);
  EXPECT_EQ(f.redrawn, 0);
}

TEST(Host, RedrawsOnTheNextTurnAfterViewStateIsSet) {
  base::ManualRunLoop loop;
  State<bool> on;
  TestHost host(Toggle{&on}, {100, 40}, {.loop = &loop});
  ASSERT_NE(host.findText("off"), nullptr);
  on.set(true);
  EXPECT_TRUE(host.host().needsLayout());
  loop.runPending();
  EXPECT_FALSE(host.host().needsLayout());
  EXPECT_EQ(host.host().builds(), 2u);
  EXPECT_NE(host.findText("on"), nullptr);
}

// A change is announced once on the next turn even when something laid the
// tree out before that turn came: the pointer lays out on every event, so a
// hover change made by one event is usually laid out by the next. A change
// already painted before the turn is not announced again.
TEST(Host, AnnouncesAChangeOnceUnlessItWasPaintedBeforeTheTurn) {
  struct Case {
    const char* name;
    int layoutsBeforeTurn;
    bool paintedBeforeTurn;
    int redrawn;
  };
  for (const Case& c : {Case{"not laid out", 0, false, 1}, Case{"laid out", 1, false, 1},
                        Case{"laid out twice", 2, false, 1}, Case{"painted", 0, true, 0},
                        Case{"laid out and painted", 1, true, 0}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.host.root();
    f.panel.setTitle("B");
    for (int i = 0; i < c.layoutsBeforeTurn; ++i) f.host.root();
    if (c.paintedBeforeTurn) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
      cairo_t* cr = cairo_create(surface);
      f.host.host().paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
    f.loop.runPending();
    f.loop.runPending();
    EXPECT_EQ(f.redrawn, c.redrawn);
    EXPECT_EQ(f.host.host().builds(), 2u);
  }
}

TEST(Host, AnnouncesAHoverChangeLaidOutByTheNextPointerEvent) {
  struct HoverRow {
    View body(Ctx& ctx) const {
      State<bool> hovered = ctx.state("hovered", false);
      return Text(*hovered ? "close" : "title")
          .frame({.width = 100, .height = 40})
          .contentShape(Shape::rectangle())
          .onHover([hovered](bool h) { hovered.set(h); })
          .id("row");
    }
  };
  base::ManualRunLoop loop;
  TestHost host(HoverRow{}, {100, 40}, {.loop = &loop});
  int redrawn = 0;
  base::Subscription counting = host.host().redrawn().connect([&] { ++redrawn; });
  host.root();

  host.host().handle(PointerEvent{.kind = PointerEvent::Kind::enter, .location = {50, 20}});
  host.moveTo({50, 20});  // lays out the hover change
  loop.runPending();
  EXPECT_EQ(redrawn, 1);
  EXPECT_NE(host.findText("close"), nullptr);

  host.moveTo({52, 21});  // nothing changes: nothing to show again
  loop.runPending();
  EXPECT_EQ(redrawn, 1);

  host.host().handle(PointerEvent{.kind = PointerEvent::Kind::leave, .location = {50, 20}});
  testsupport::nextFrame(loop);
  EXPECT_EQ(redrawn, 2);
  EXPECT_NE(host.findText("title"), nullptr);
}

TEST(Host, AScheduledRedrawOfAHostThatIsGoneDoesNothing) {
  base::ManualRunLoop loop;
  FixedTextEngine text;
  Panel panel;
  auto host = std::make_unique<Host>(&loop, text, PanelView{&panel}, base::Size{100, 40});
  host->layout();
  panel.setTitle("B");
  host.reset();
  loop.runPending();  // must not touch the host
  panel.setTitle("C");
  loop.runPending();
  SUCCEED();
}

TEST(Host, OffersTheRootTheWindowAndCentresIt) {
  FixedTextEngine text;
  Host host(nullptr, text, Text("abcd").font(Font::system(10)), {100, 50});
  // 4 characters of 5 by a line of 13 (12.5 rounded), centred.
  EXPECT_EQ(host.layout().frame(), base::Rect(40, 19, 20, 13));
  host.setSize({200, 50});
  EXPECT_EQ(host.layout().frame(), base::Rect(90, 19, 20, 13));
}
