// Animations: the curves sampled at fixed times, and a host animating
// frames, opacities, entering and leaving views and views that moved under
// their id, stepped through frames on virtual time.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Support/Frames.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Rect;

TEST(Animation, EaseOutSampledAtFixedTimesFollowsItsBezierCurve) {
  // Reference values of the curve (0, 0, 0.58, 1) at a quarter, half and
  // three quarters of the time, found by bisection outside this code.
  const Animation easeOut = Animation::easeOut(0.2);
  EXPECT_EQ(easeOut.value(0), 0);
  EXPECT_NEAR(easeOut.value(0.05), 0.37813813082510966, 1e-9);
  EXPECT_NEAR(easeOut.value(0.10), 0.6846431874274606, 1e-9);
  EXPECT_NEAR(easeOut.value(0.15), 0.9065353492811752, 1e-9);
  EXPECT_EQ(easeOut.value(0.2), 1);
  EXPECT_EQ(easeOut.value(5), 1);
  EXPECT_EQ(easeOut.duration(), 0.2);

  const Animation easeInOut = Animation::easeInOut(0.3);
  EXPECT_NEAR(easeInOut.value(0.075), 0.1291619310473198, 1e-9);
  EXPECT_NEAR(easeInOut.value(0.15), 0.5, 1e-9);
  EXPECT_NEAR(Animation::easeIn(1).value(0.5) + Animation::easeOut(1).value(0.5), 1, 1e-9);  // mirror images
  EXPECT_NEAR(Animation::linear(0.4).value(0.1), 0.25, 1e-12);
}

TEST(Animation, ASpringFollowsItsFormulaOvershootsWhenUnderdampedAndEndsWhenSettled) {
  const double response = 0.5, zeta = 0.5;
  const Animation spring = Animation::spring(response, zeta);
  const double omega = 2 * std::numbers::pi / response;
  const double wd = omega * std::sqrt(1 - zeta * zeta);
  for (double t : {0.05, 0.1, 0.2, 0.4}) {
    const double x = std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
    EXPECT_NEAR(spring.value(t), 1 - x, 1e-12) << t;
  }
  EXPECT_GT(spring.value(std::numbers::pi / wd), 1);  // past the end at the first half period
  // It ends once within 0.001 for good: just before, the envelope is still above that.
  const double d = spring.duration();
  EXPECT_NEAR(std::exp(-zeta * omega * d) / std::sqrt(1 - zeta * zeta), 0.001, 1e-9);
  EXPECT_EQ(spring.value(d), 1);

  const Animation critical = Animation::spring(0.5, 1);
  EXPECT_NEAR(critical.value(0.1), 1 - std::exp(-omega * 0.1) * (1 + omega * 0.1), 1e-12);
  EXPECT_NEAR(1 - critical.value(critical.duration() * 0.999999), 0.001, 1e-6);
  const Animation overdamped = Animation::spring(0.5, 2);
  double last = 0;
  for (double t = 0.01; t < overdamped.duration(); t += 0.01) {
    EXPECT_GE(overdamped.value(t), last);  // never overshoots
    last = overdamped.value(t);
  }
}

namespace {

class Model {
 public:
  bool open() const { return open_(); }
  void setOpen(bool v) { open_.set(v); }
  bool more() const { return more_(); }
  void setMore(bool v) { more_.set(v); }

 private:
  base::Observed<bool> open_{false};
  base::Observed<bool> more_{false};
};

// A folder row whose children come and go, a badge moved by an offset, and
// the scroll-to-bottom button that scales and fades in and out with an
// implicit animation.
struct Panel {
  Model* model;
  View body(Ctx&) const {
    Model* m = model;
    std::vector<View> rows{Rectangle().fill(Color::black()).frame({.height = 40}).id("folder")};
    if (m->open()) rows.push_back(Rectangle().fill(Color::gray(0.5)).frame({.height = 40}).id("child"));
    rows.push_back(Rectangle().fill(Color::gray(0.2)).frame({.height = 40}).id("next"));
    View button = If(m->more(), View(Circle()
                                         .fill(Color::white())
                                         .frame(30, 30)
                                         .accessibilityLabel("Scroll to bottom")
                                         .transition(Transition::scaled(0.8).combined(Transition::fade()))));
    return VStack(0, {VStack(0, rows), Spacer(), button, Rectangle().fill(Color::black()).frame(20, 20).opacity(m->more() ? 1 : 0).id("bar")})
        .animation(Animation::easeOut(0.2), m->more());
  }
};

std::vector<Color> pixelsOf(const Bitmap& b) {
  std::vector<Color> out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) out.push_back(b.pixel(x, y));
  }
  return out;
}

struct Fixture {
  base::ManualRunLoop loop;
  Model model;
  TestHost host{Panel{&model}, {100, 300}, {.loop = &loop}};
  Fixture() { host.root(); }
  void step(double seconds) { loop.advance(seconds); }
};

}  // namespace

TEST(LayoutAnimation, AFrameMovesAlongTheCurveSampledAtFixedTimes) {
  Fixture f;
  EXPECT_EQ(f.host.frameOfId("next").y(), 40);
  bool done = false;
  const Animation easeOut = Animation::easeOut(0.2);
  withAnimation(easeOut, [&] { f.model.setOpen(true); }, [&] { done = true; });
  f.loop.runPending();  // the build
  const double start = f.loop.clock().monotonic();
  for (double t : {0.05, 0.1, 0.15}) {
    f.step(start + t - f.loop.clock().monotonic());
    EXPECT_NEAR(f.host.frameOfId("next").y(), 40 + 40 * easeOut.value(t), 1e-9) << t;
    EXPECT_FALSE(done);
  }
  f.step(0.05);
  EXPECT_EQ(f.host.frameOfId("next").y(), 80);
  EXPECT_TRUE(done);  // at the frame where it logically ended
  f.step(0.05);
  EXPECT_EQ(f.loop.pendingTimers(), 0);  // frames stop
}

// On a busy machine the next frame can come after the animation's end, and
// a pointer event can lay the window out before it: that ends the animation
// outside a paint, and the late frame must still paint its last look.
TEST(LayoutAnimation, AnAnimationEndedByALayoutBetweenFramesIsStillPainted) {
  Fixture f;
  std::vector<Color> painted;
  const base::Subscription window = f.host.host().redrawn().connect([&] { painted = pixelsOf(f.host.render()); });
  withAnimation(Animation::easeOut(0.2), [&] { f.model.setMore(true); });
  f.loop.runPending();  // the build, painted at the animation's start
  const Rect bar = f.host.frameOfId("bar");
  const auto barPixel = [&] {
    return painted.at(static_cast<std::size_t>(bar.midY()) * 100 + static_cast<std::size_t>(bar.midX()));
  };
  ASSERT_FALSE(painted.empty());
  EXPECT_GT(barPixel().red, 0.9);  // still clear: white shows

  f.loop.manualClock().advance(0.3);  // no frame came in time
  (void)f.host.host().layout();       // a pointer event lays the window out
  f.loop.runPending();                // the late frame
  EXPECT_LT(barPixel().red, 0.01) << "the bar's last look, black, was painted";
}

TEST(LayoutAnimation, AnEnteringViewFadesInAndALeavingOneStaysAsAGhostUntilItHasFaded) {
  Fixture f;
  withAnimation(Animation::linear(0.2), [&] { f.model.setOpen(true); });
  f.loop.runPending();
  f.step(0.05);
  EXPECT_NEAR(f.host.findId("child")->opacity(), 0.25, 1e-9);

  f.step(0.2);
  withAnimation(Animation::linear(0.2), [&] { f.model.setOpen(false); });
  f.loop.runPending();
  f.step(0.1);
  const Node* ghost = f.host.findId("child");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->isGhost());
  EXPECT_NEAR(ghost->opacity(), 0.5, 1e-9);
  // A ghost takes no input...
  EXPECT_EQ(f.host.hit(ghost->frame().center())->path(), f.host.findId("next")->path());
  EXPECT_NEAR(f.host.frameOfId("next").y(), 60, 1e-9);                  // ...and the row below slides up
  f.step(0.15);
  EXPECT_EQ(f.host.findId("child"), nullptr);
}

TEST(LayoutAnimation, AnotherAnimatedChangeLeavesAViewMovingToTheSameLookOnItsOwnCurve) {
  Fixture f;
  withAnimation(Animation::linear(0.2), [&] { f.model.setOpen(true); });
  f.loop.runPending();
  f.step(0.05);
  ASSERT_NEAR(f.host.findId("child")->opacity(), 0.25, 1e-9);
  // A change elsewhere under another curve: the child's target stays, so
  // its fade goes on linearly instead of starting again from where it stood.
  withAnimation(Animation::easeOut(0.2), [&] { f.model.setMore(true); });
  f.loop.runPending();
  f.step(0.05);
  EXPECT_NEAR(f.host.findId("child")->opacity(), 0.5, 1e-9);
  EXPECT_NEAR(f.host.frameOfId("next").y(), 40 + 40 * 0.5, 1e-9);
  f.step(0.1);
  EXPECT_EQ(f.host.findId("child")->opacity(), 1);
}

// A rebuild that animates nothing (a hover, a title elsewhere) while views
// move or fade: each running track is found again for its view, wrappers of
// one path each their own, and goes on; a ghost fading out stays until faded.
TEST(LayoutAnimation, APlainRebuildInTheMiddleLetsMovesFadesAndGhostsGoOn) {
  Fixture f;
  // Opens or closes over 0.2 s, with a rebuild that animates nothing a
  // quarter of the way in; stops half-way.
  auto halfwayWithAPlainRebuild = [&](bool open) {
    withAnimation(Animation::linear(0.2), [&] { f.model.setOpen(open); });
    f.loop.runPending();
    f.step(0.05);
    f.host.host().invalidate();
    f.loop.runPending();
    f.step(0.05);
  };
  halfwayWithAPlainRebuild(true);
  EXPECT_NEAR(f.host.frameOfId("next").y(), 40 + 40 * 0.5, 1e-9);
  EXPECT_NEAR(f.host.findId("child")->opacity(), 0.5, 1e-9);
  f.step(0.2);
  EXPECT_EQ(f.host.frameOfId("next").y(), 80);

  halfwayWithAPlainRebuild(false);
  const Node* ghost = f.host.findId("child");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->isGhost());
  EXPECT_NEAR(ghost->opacity(), 0.5, 1e-9);
  EXPECT_NEAR(f.host.frameOfId("next").y(), 80 - 40 * 0.5, 1e-9);
  f.step(0.15);
  EXPECT_EQ(f.host.findId("child"), nullptr);
  EXPECT_EQ(f.host.frameOfId("next").y(), 40);
}

TEST(LayoutAnimation, AnImplicitAnimationScalesAndFadesItsTransitionsAndOpacities) {
  Fixture f;
  f.model.setMore(true);  // no withAnimation: the view's own animation applies
  f.loop.runPending();
  const Animation easeOut = Animation::easeOut(0.2);
  f.step(0.1);
  const double v = easeOut.value(0.1);
  const Node* button = f.host.findLabel("Scroll to bottom");
  ASSERT_NE(button, nullptr);
  EXPECT_NEAR(button->look().scale, 0.8 + 0.2 * v, 1e-9);
  EXPECT_NEAR(button->opacity(), v, 1e-9);
  const Node* bar = f.host.findAll([](const Node& n) { return n.kind() == "opacity"; }).front();
  EXPECT_NEAR(bar->opacity(), v, 1e-9);
  f.step(0.1);

  f.model.setMore(false);
  f.loop.runPending();
  f.step(0.1);
  ASSERT_NE(f.host.findLabel("Scroll to bottom"), nullptr);
  EXPECT_NEAR(f.host.findLabel("Scroll to bottom")->look().scale, 1 - 0.2 * v, 1e-9);
  f.step(0.1);
  EXPECT_EQ(f.host.findLabel("Scroll to bottom"), nullptr);

  // A change elsewhere, outside any animation, does not animate.
  f.model.setOpen(true);
  f.loop.runPending();
  EXPECT_EQ(f.host.frameOfId("next").y(), 80);
}

TEST(LayoutAnimation, AViewThatMovedUnderItsIdSlidesToItsNewPlace) {
  base::ManualRunLoop loop;
  base::Observed<bool> pinned{false};
  // Two lists under 20-point headers: the tab moves from the second to the first.
  struct Lists {
    base::Observed<bool>* pinned;
    View body(Ctx&) const {
      const bool p = pinned->get();
      View tab = Rectangle().fill(Color::black()).frame({.height = 40}).id("tab");
      View header = Rectangle().fill(Color::gray(0.5)).frame({.height = 20});
      return VStack(0, {VStack(0, {header, If(p, tab)}), VStack(0, {header, If(!p, tab)}), Spacer()});
    }
  };
  TestHost host(Lists{&pinned}, {100, 300}, {.loop = &loop});
  EXPECT_EQ(host.frameOfId("tab").y(), 40);
  withAnimation(Animation::linear(0.2), [&] { pinned.set(true); });
  loop.runPending();
  loop.advance(0.1);
  EXPECT_NEAR(host.frameOfId("tab").y(), 30, 1e-9);
  EXPECT_EQ(host.findAll([](const Node& n) { return n.explicitId() == "tab"; }).size(), 1u);  // no ghost of it
  EXPECT_EQ(host.findId("tab")->opacity(), 1);
  loop.advance(0.1);
  EXPECT_EQ(host.frameOfId("tab").y(), 20);
}

TEST(LayoutAnimation, AMovedTransitionSlidesTheWholeViewInAndOutWhileItsPlaceStays) {
  base::ManualRunLoop loop;
  base::Observed<bool> shown{false};
  // A 40-point card over the bottom of a 100-point area, sliding up from
  // below its place while it fades in.
  struct Area {
    base::Observed<bool>* shown;
    View body(Ctx&) const {
      View card = If(shown->get(), View(VStack(0, {Rectangle().fill(Color::black()).frame({.height = 20}),
                                                   Rectangle().fill(Color::black()).frame({.height = 20})})
                                            .accessibilityLabel("card")
                                            .transition(Transition::moved(0, 1).combined(Transition::fade()))));
      return ZStack(Alignment::bottom(), {Color::white(), card});
    }
  };
  TestHost host(Area{&shown}, {50, 100}, {.loop = &loop});
  host.root();
  const auto gray = [&](int y) { return host.render().pixel(25, y).red; };
  withAnimation(Animation::linear(0.2), [&] { shown.set(true); });
  loop.runPending();
  loop.advance(0.1);
  const Node* card = host.findLabel("card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->frame(), Rect(0, 60, 50, 40));  // laid out, and hit, in its place
  EXPECT_NEAR(card->look().shift.y, 20, 1e-9);
  EXPECT_NEAR(card->opacity(), 0.5, 1e-9);
  EXPECT_NEAR(gray(70), 1, 0.01) << "above the shifted card";
  EXPECT_NEAR(gray(90), 0.5, 0.01) << "the card, half faded";
  loop.advance(0.1);
  EXPECT_EQ(host.findLabel("card")->look().shift, (base::Point{0, 0}));
  EXPECT_NEAR(gray(70), 0, 0.01);

  // It leaves the same way.
  withAnimation(Animation::linear(0.2), [&] { shown.set(false); });
  loop.runPending();
  loop.advance(0.05);
  ASSERT_NE(host.findLabel("card"), nullptr);
  EXPECT_NEAR(host.findLabel("card")->look().shift.y, 10, 1e-9);
  loop.advance(0.15);
  EXPECT_EQ(host.findLabel("card"), nullptr);
}

TEST(LayoutAnimation, AnOffsetChangedInAnAnimationSlidesAlongTheCurveAndOneChangedOutsideJumps) {
  // Two pages side by side, moved by a swipe's offset: the fingers move them
  // at once, and the end of the swipe slides them the rest of the way.
  base::ManualRunLoop loop;
  base::Observed<double> swipe{0.0};
  struct Pages {
    base::Observed<double>* swipe;
    View body(Ctx&) const {
      const double off = swipe->get();
      return ZStack(Alignment::topLeading(),
                    {Rectangle().fill(Color::black()).frame(257, 100).id("current").offset(off, 0),
                     Rectangle().fill(Color::gray(0.5)).frame(257, 100).id("next").offset(off + 257, 0)})
          .frame(257, 100)
          .clipped();
    }
  };
  TestHost host(Pages{&swipe}, {257, 100}, {.loop = &loop});
  EXPECT_EQ(host.frameOfId("next").x(), 257);
  swipe.set(-100);
  testsupport::nextFrame(loop);
  EXPECT_EQ(host.frameOfId("next").x(), 157);

  const Animation easeOut = Animation::easeOut(0.25);
  bool done = false;
  withAnimation(easeOut, [&] { swipe.set(-257); }, [&] { done = true; });
  loop.runPending();  // a frame after the last: at once
  const double start = loop.clock().monotonic();
  for (double t : {0.05, 0.125, 0.2}) {
    loop.advance(start + t - loop.clock().monotonic());
    EXPECT_NEAR(host.frameOfId("next").x(), 157 - 157 * easeOut.value(t), 1e-9) << t;
    EXPECT_NEAR(host.frameOfId("current").x(), -100 - 157 * easeOut.value(t), 1e-9) << t;
    EXPECT_FALSE(done);
  }
  loop.advance(0.05);
  EXPECT_EQ(host.frameOfId("next").x(), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(host.hit({10, 10})->path(), host.findId("next")->path());
}

TEST(LayoutAnimation, WithReducedMotionChangesLandAtOnceAndCompletionsRunAtOnce) {
  Fixture f;
  f.host.host().setReduceMotion(true);
  bool done = false;
  withAnimation(Animation::easeOut(0.2), [&] { f.model.setOpen(true); }, [&] { done = true; });
  f.loop.runPending();
  EXPECT_EQ(f.host.frameOfId("next").y(), 80);
  EXPECT_TRUE(done);

  bool nothing = false;  // an animation that changes nothing completes at once
  withAnimation(Animation::easeOut(0.2), [] {}, [&] { nothing = true; });
  EXPECT_TRUE(nothing);
}


// The window paints whenever its host says it was redrawn; the spinner
// turns a step at a time on virtual time while it is painted, and asks for
// nothing once it is gone.
TEST(ProgressSpinner, TurnsOnTheLoopsClockWhilePaintedAndStopsWhenGone) {
  base::ManualRunLoop loop;
  bool shown = true;
  const auto root = [&] { return ZStack({Color::white(), shown ? ProgressSpinner() : View()}).frame(20, 20); };
  TestHost host(root(), {20, 20}, {.loop = &loop});
  EXPECT_EQ(host.findAll([](const Node& n) { return n.kind() == "spinner"; }).front()->frame(),
            Rect(2, 2, 16, 16));
  int repaints = 0;
  std::vector<Color> shownNow;
  const base::Subscription window = host.host().redrawn().connect([&] {
    ++repaints;
    shownNow = pixelsOf(host.render());
  });
  const std::vector<Color> first = pixelsOf(host.render());

  loop.advance(1.0 / 12);
  EXPECT_EQ(repaints, 1);
  EXPECT_NE(shownNow, first);
  loop.advance(1.0 / 24);  // half a step: nothing to draw anew
  EXPECT_EQ(repaints, 1);
  loop.advance(11.0 / 12 - 1.0 / 24);
  EXPECT_EQ(repaints, 12);
  EXPECT_EQ(shownNow, first);  // round once in a second

  shown = false;
  host.host().setRoot(root());
  loop.runPending();
  const int gone = repaints;
  loop.advance(2);
  EXPECT_LE(repaints, gone + 1);  // at most the step it had already asked for
  EXPECT_EQ(loop.pendingTimers(), 0);
}
