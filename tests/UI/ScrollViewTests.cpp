// Scroll views: scroll events at coordinates, geometry read back, offsets
// restored, rows scrolled to by identity (built or not), and animated
// scrolling stepped through frames on virtual time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Support/Frames.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Point;
using base::Rect;

namespace {

std::vector<std::string> names(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("r" + std::to_string(i));
  return out;
}

// A sidebar list: rows 40 high, 1 apart, and an end marker; 100 rows make
// 100 × 40 + 100 × 1 + 1 = 4101 points of content.
struct List {
  std::vector<std::string> rows;
  ScrollPosition position;
  std::vector<std::pair<ScrollGeometry, ScrollGeometry>>* changes;
  View body(Ctx& ctx) const {
    State<double> offset = ctx.state("offset", 0.0);
    auto* log = changes;
    return ScrollView(offset, LazyVStack(1, {ForEach(rows, [](const std::string& s) { return s; },
                                                     [](const std::string& s) {
                                                       return Text(s).frame({.maxWidth = infinity, .minHeight = 40});
                                                     }),
                                             Rectangle().fill(Color::clear()).frame({.height = 1}).id("end")}))
        .position(position)
        .onGeometryChange([log](const ScrollGeometry& old, const ScrollGeometry& now) {
          if (log) log->emplace_back(old, now);
        });
  }
};

double offsetOf(TestHost& host) {
  const Node* scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
  return -(scroll->children().front()->frame().y() - scroll->frame().y());
}

}  // namespace

TEST(ScrollView, ScrollEventsMoveTheContentWithinItsBoundsAndReportTheGeometry) {
  std::vector<std::pair<ScrollGeometry, ScrollGeometry>> changes;
  TestHost host(List{names(100), {}, &changes}, {257, 400});
  host.root();
  ASSERT_EQ(changes.size(), 1u);  // the first layout, from all zero
  EXPECT_EQ(changes[0].first, ScrollGeometry{});
  EXPECT_EQ(changes[0].second.visibleSize, (base::Size{257, 400}));
  // Rows not built yet count with the height of the rows built: the 1-point
  // end marker stands in as a 40-point row until it is built.
  EXPECT_EQ(changes[0].second.contentSize, (base::Size{257, 101 * 40 + 100}));

  EXPECT_TRUE(host.scroll({100, 200}, 0, -100));  // fingers up: the content goes up
  EXPECT_EQ(offsetOf(host), 100);
  EXPECT_TRUE(host.scroll({100, 200}, 0, -1, false));  // one wheel click
  EXPECT_EQ(offsetOf(host), 140);
  EXPECT_EQ(changes.back().first.offset, (Point{0, 100}));
  EXPECT_EQ(changes.back().second.offset, (Point{0, 140}));

  host.scroll({100, 200}, 0, -100000);
  EXPECT_EQ(offsetOf(host), 4101 - 400);  // the end marker was built on the way
  host.scroll({100, 200}, 0, 100000);
  EXPECT_EQ(offsetOf(host), 0);
  EXPECT_FALSE(host.scroll({100, 200}, -30, 0));  // sideways: left to the window, as a swipe
}

TEST(ScrollView, AListThatFitsDoesNotScrollAndLeavesTheEvent) {
  TestHost host(List{names(3), {}, nullptr}, {257, 400});
  EXPECT_FALSE(host.scroll({100, 50}, 0, -50));
  EXPECT_EQ(offsetOf(host), 0);
}

TEST(ScrollView, ATouchpadGestureStaysWithWhatTookItsFirstMove) {
  using Phase = ScrollEvent::Phase;
  TestHost host(List{names(100), {}, nullptr}, {257, 400});
  const Point at{100, 200};
  // A swipe across the list: mostly sideways at first, so the list leaves it
  // to the window (the pages) for its whole course, though the fingers
  // wander up and down on the way.
  EXPECT_FALSE(host.scroll(at, 0, 0, true, Phase::began));  // resting fingers decide nothing
  EXPECT_FALSE(host.scroll(at, -6, -2, true, Phase::changed));
  EXPECT_FALSE(host.scroll(at, -20, -8, true, Phase::changed));
  EXPECT_FALSE(host.scroll(at, 0, -30, true, Phase::changed));
  EXPECT_FALSE(host.scroll(at, 0, 0, true, Phase::ended));
  EXPECT_EQ(offsetOf(host), 0);

  // A scroll along the list: the list takes all of it, its sideways moments
  // and its push past the top too, so none of it turns into a swipe.
  EXPECT_TRUE(host.scroll(at, -1, -50, true, Phase::began));
  EXPECT_EQ(offsetOf(host), 50);
  EXPECT_TRUE(host.scroll(at, -40, -2, true, Phase::changed));
  EXPECT_EQ(offsetOf(host), 52);
  EXPECT_TRUE(host.scroll({100, 390}, 0, 80, true, Phase::changed));  // the pointer moved along
  EXPECT_EQ(offsetOf(host), 0);
  EXPECT_TRUE(host.scroll(at, -30, 0, true, Phase::changed));
  EXPECT_TRUE(host.scroll(at, 0, 0, true, Phase::ended));

  // The next gesture is judged afresh; one cancelled ends as well.
  EXPECT_FALSE(host.scroll(at, -30, 0, true, Phase::began));
  EXPECT_FALSE(host.scroll(at, 0, -30, true, Phase::cancelled));
  EXPECT_TRUE(host.scroll(at, 0, -30, true, Phase::began));
  EXPECT_EQ(offsetOf(host), 30);
  EXPECT_TRUE(host.scroll(at, 0, 0, true, Phase::ended));
}

TEST(ScrollView, AGestureAcrossAnInnerStripScrollsTheListAroundIt) {
  using Phase = ScrollEvent::Phase;
  std::vector<View> items;
  for (int i = 0; i < 20; ++i) items.push_back(Rectangle().fill(Color::black()).frame(14, 34));
  std::vector<View> rows{ScrollView(Axis::horizontal, HStack(0, items)).frame({.height = 34}).id("strip")};
  for (int i = 0; i < 30; ++i) rows.push_back(Rectangle().fill(Color::gray(0.5)).frame({.height = 40}));
  TestHost host(ScrollView(VStack(0, rows)), {200, 300});
  const Point strip = host.frameOfId("strip").center();
  EXPECT_TRUE(host.scroll(strip, 0, -20, true, Phase::began));
  EXPECT_TRUE(host.scroll(strip, -15, -1, true, Phase::changed));
  EXPECT_TRUE(host.scroll(strip, 0, 0, true, Phase::ended));
  EXPECT_EQ(offsetOf(host), 21);
  EXPECT_EQ(host.findAll([](const Node& n) { return n.kind() == "scroll"; })[1]->children().front()->frame().x(), 0);

  EXPECT_TRUE(host.scroll({100, 5}, -20, -3, true, Phase::began));  // the strip, now at the top
  EXPECT_TRUE(host.scroll({100, 5}, 0, -30, true, Phase::changed));
  EXPECT_EQ(offsetOf(host), 21);
}

TEST(ScrollView, ALazyStackInsideBuildsOnlyTheVisibleRows) {
  TestHost host(List{names(1000), {}, nullptr}, {257, 400});
  const auto built = [&] { return host.findAll([](const Node& n) { return n.kind() == "text"; }).size(); };
  EXPECT_EQ(built(), 10u);  // 400 / 41, rounded up
  host.scroll({100, 200}, 0, -20500);  // 500 rows down
  EXPECT_EQ(built(), 10u);
  EXPECT_NE(host.findText("r500"), nullptr);
  EXPECT_EQ(host.findText("r0"), nullptr);
}

TEST(ScrollView, RestoresAnOffsetSetThroughItsState) {
  struct Restored {
    State<double>* out;
    View body(Ctx& ctx) const {
      *out = ctx.state("offset", 0.0);
      return ScrollView(*out, VStack(0, {Rectangle().fill(Color::black()).frame(100, 1000)}));
    }
  };
  State<double> offset;
  TestHost host(Restored{&offset}, {100, 300});
  host.root();
  offset.set(250);
  EXPECT_EQ(offsetOf(host), 250);
  offset.set(5000);  // beyond the end: held at the end
  EXPECT_EQ(offsetOf(host), 700);
}

TEST(ScrollView, ScrollsARowNotYetBuiltToTheCentreAndTheEndMarkerToTheBottom) {
  ScrollPosition position;
  TestHost host(List{names(100), position, nullptr}, {257, 400});
  host.root();
  EXPECT_EQ(host.findText("r60"), nullptr);

  position.scrollTo("r60", ScrollAnchor::center);
  const Rect row = host.frameOfText("r60");
  EXPECT_EQ(row.midY(), 200);
  EXPECT_EQ(offsetOf(host), 60 * 41 + 20 - 200);

  position.scrollTo("end", ScrollAnchor::end);
  EXPECT_EQ(host.frameOfId("end").maxY(), 400);

  position.scrollTo("r1", ScrollAnchor::center);  // near the top: held at 0
  EXPECT_EQ(offsetOf(host), 0);
  position.scrollTo("nothing", ScrollAnchor::center);  // no such row: nothing moves
  EXPECT_EQ(offsetOf(host), 0);
}

TEST(ScrollView, ScrollsHorizontallyWhenTheItemsOverflowAndTakesWheelTurns) {
  auto strip = [](bool disabled) {
    std::vector<View> items;
    for (int i = 0; i < 20; ++i) items.push_back(Rectangle().fill(Color::black()).frame(14, 34));
    return ScrollView(Axis::horizontal, HStack(0, items)).scrollDisabled(disabled);
  };
  TestHost host(strip(false), {200, 34});
  EXPECT_FALSE(host.scroll({100, 17}, 0, -10));  // a touchpad moving up and down: not ours
  EXPECT_TRUE(host.scroll({100, 17}, -30, 0));
  const Node* scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
  EXPECT_EQ(scroll->children().front()->frame().x(), -30);
  EXPECT_TRUE(host.scroll({100, 17}, 0, -1, false));  // a wheel turn scrolls across
  scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
  EXPECT_EQ(scroll->children().front()->frame().x(), -70);

  TestHost disabled(strip(true), {200, 34});
  EXPECT_FALSE(disabled.scroll({100, 17}, -30, 0));
}

TEST(ScrollView, AnimatedScrollFollowsTheCurveFrameByFrameAndCompletesAtTheEnd) {
  base::ManualRunLoop loop;
  ScrollPosition position;
  TestHost host(List{names(100), position, nullptr}, {257, 400}, {.loop = &loop});
  host.root();
  bool done = false;
  const Animation curve = Animation::easeInOut(0.3);
  withAnimation(curve, [&] { position.scrollTo("r60", ScrollAnchor::center); }, [&] { done = true; });
  loop.runPending();  // the build that starts the animation
  const double target = 60 * 41 + 20 - 200;
  EXPECT_EQ(offsetOf(host), 0);
  for (int frame = 1; frame <= 17; ++frame) {
    loop.advance(Animator::kFrameInterval);
    const double t = loop.clock().monotonic();
    EXPECT_NEAR(offsetOf(host), target * curve.value(t), 1e-6) << "frame " << frame;
    EXPECT_FALSE(done);
  }
  loop.advance(0.1);
  EXPECT_EQ(offsetOf(host), target);
  EXPECT_TRUE(done);
  EXPECT_EQ(host.frameOfText("r60").midY(), 200);
}

// A click while a scroll glides to a row takes the row the window shows
// under the pointer: the tree as last built, not the scroll's next step,
// which the click does not wait to build.
TEST(ScrollView, AClickDuringAnAnimatedScrollTakesTheRowShownUnderThePointer) {
  struct Tappable {
    std::vector<std::string> rows;
    ScrollPosition position;
    std::vector<std::string>* tapped;
    View body(Ctx&) const {
      auto* log = tapped;
      return ScrollView(LazyVStack(1, {ForEach(rows, [](const std::string& s) { return s; },
                                               [log](const std::string& s) {
                                                 return Text(s)
                                                     .frame({.maxWidth = infinity, .minHeight = 40})
                                                     .contentShape(Shape::rectangle())
                                                     .onTap([log, s] { log->push_back(s); });
                                               })}))
          .position(position);
    }
  };
  base::ManualRunLoop loop;
  ScrollPosition position;
  std::vector<std::string> tapped;
  TestHost host(Tappable{names(100), position, &tapped}, {257, 400}, {.loop = &loop});
  host.root();
  // The window's frames and the animation's steps keep time apart (as when
  // the steps began with another animation): the scroll steps half a frame
  // after the window last built.
  host.host().animator().keepFramesUntil(1);
  loop.advance(Animator::kFrameInterval / 2);
  withAnimation(Animation::easeInOut(0.3), [&] { position.scrollTo("r60", ScrollAnchor::center); });
  loop.runPending();
  loop.advance(Animator::kFrameInterval * 3 / 4);
  const Point at{128, 200};
  // The row each frame shows under the pointer, read from the tree as built.
  auto shownAt = [&](Point point) {
    std::string text;
    std::function<void(const Node&, bool)> walk = [&](const Node& node, bool inRow) {
      inRow = inRow || (node.handlers() && node.frame().contains(point));
      if (inRow && !node.text().empty()) text = node.text();
      for (const auto& child : node.children()) walk(*child, inRow);
    };
    walk(*host.host().tree(), false);
    return text;
  };
  std::vector<std::string> expected;
  for (int click = 0; click < 4; ++click) {
    loop.advance(2 * Animator::kFrameInterval);
    ASSERT_TRUE(host.host().needsLayout());  // a step of the scroll not built yet
    const std::string shown = shownAt(at);
    ASSERT_FALSE(shown.empty());
    const std::uint64_t builds = host.host().builds();
    host.press(at);
    host.release(at);
    EXPECT_EQ(host.host().builds(), builds) << "click " << click;
    expected.push_back(shown);
  }
  EXPECT_EQ(tapped, expected);
  EXPECT_NE(expected.front(), expected.back());  // the rows went by under the pointer
}

TEST(ScrollView, WithReducedMotionAnAnimatedScrollEndsAtOnce) {
  base::ManualRunLoop loop;
  ScrollPosition position;
  TestHost host(List{names(100), position, nullptr}, {257, 400}, {.loop = &loop});
  host.host().setReduceMotion(true);
  host.root();
  bool done = false;
  withAnimation(Animation::easeInOut(0.3), [&] { position.scrollTo("r60"); }, [&] { done = true; });
  loop.runPending();
  EXPECT_EQ(host.frameOfText("r60").midY(), 200);
  EXPECT_TRUE(done);
}

TEST(ScrollView, AnOffsetAskedForAtTheFirstGeometryChangeIsRestoredOnce) {
  // A list that remembers where it was: at its first geometry with content
  // it scrolls back there, and from then on it saves what it reports.
  struct Remembering {
    std::vector<std::string> rows;
    ScrollPosition position;
    double saved;
    std::vector<double>* reported;
    View body(Ctx& ctx) const {
      State<bool> restored = ctx.state("restored", false);
      ScrollPosition p = position;
      const double s = saved;
      auto* log = reported;
      return ScrollView(LazyVStack(1, {ForEach(rows, [](const std::string& r) { return r; },
                                               [](const std::string& r) {
                                                 return Text(r).frame({.maxWidth = infinity, .minHeight = 40});
                                               })}))
          .position(position)
          .onGeometryChange([=](const ScrollGeometry&, const ScrollGeometry& now) mutable {
            if (!*restored && now.contentSize.height > 0) {
              restored.set(true);
              if (s > 0) {
                p.scrollTo(s);
                return;
              }
            }
            log->push_back(now.offset.y);
          });
    }
  };
  base::ManualRunLoop loop;
  std::vector<double> reported;
  TestHost host(Remembering{names(100), {}, 41 * 30, &reported}, {257, 400}, {.loop = &loop});
  host.root();
  testsupport::nextFrame(loop);
  EXPECT_EQ(offsetOf(host), 41 * 30);
  EXPECT_EQ(host.frameOfText("r30").midY(), 20);
  EXPECT_EQ(reported, std::vector<double>{41 * 30});
  host.scroll({100, 200}, 0, -10);
  testsupport::nextFrame(loop);
  EXPECT_EQ(reported, (std::vector<double>{41 * 30, 41 * 30 + 10}));
}

TEST(ScrollView, AnAnimatedRequestCentresAnItemOfAHorizontalStrip) {
  base::ManualRunLoop loop;
  ScrollPosition position;
  std::vector<View> items;
  for (int i = 0; i < 20; ++i) items.push_back(Circle().fill(Color::black()).frame(14, 34).id("s" + std::to_string(i)));
  TestHost host(ScrollView(Axis::horizontal, HStack(0, items)).position(position), {200, 34}, {.loop = &loop});
  host.root();
  bool done = false;
  const Animation easeOut = Animation::easeOut(0.2);
  withAnimation(easeOut, [&] { position.scrollTo("s10", ScrollAnchor::center); }, [&] { done = true; });
  loop.runPending();
  const double target = 10 * 14 + 7 - 100;
  const double start = loop.clock().monotonic();
  loop.advance(0.1);
  const Node* scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
  EXPECT_NEAR(-scroll->children().front()->frame().x(), target * easeOut.value(loop.clock().monotonic() - start), 1e-6);
  EXPECT_FALSE(done);
  loop.advance(0.1 + Animator::kFrameInterval);  // to the first frame at or after the end
  EXPECT_TRUE(done);
  EXPECT_EQ(host.frameOfId("s10").midX(), 100);
  position.scrollTo("s19", ScrollAnchor::center);  // near the end: held at the end
  EXPECT_EQ(host.frameOfId("s19").maxX(), 200);
}

TEST(Geometry, AViewReportsItsSizeWhenItChanges) {
  State<double> width;
  std::vector<base::Size> sizes;
  struct Grid {
    State<double>* width;
    std::vector<base::Size>* sizes;
    View body(Ctx& ctx) const {
      *width = ctx.state("width", 241.0);
      auto* log = sizes;
      return Rectangle().fill(Color::black()).frame({.width = **width, .height = 8}).onSizeChange([log](base::Size s) {
        log->push_back(s);
      });
    }
  };
  TestHost host(Grid{&width, &sizes}, {257, 100});
  host.root();
  host.host().invalidate();
  host.root();  // the same size: not reported again
  width.set(200);
  host.root();
  EXPECT_EQ(sizes, (std::vector<base::Size>{{241, 8}, {200, 8}}));
}
