#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/ScrollChrome.hpp"
#include "Quorvel/Sidebar/ScrollDownButton.hpp"
#include "Quorvel/Sidebar/ThinScrollbar.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/Frames.hpp"
#include "UI/TestHost.hpp"

using app::ScrollChrome;
using app::ScrollMetrics;
using app::ScrollModel;
using app::ThinScrollbar;
using Thumb = app::ThinScrollbar::Thumb;

namespace {

constexpr base::Size kList{257, 400};

// The chrome over a list of 257 × 400 points, on a virtual clock.
struct Fixture {
  // A long list at its top: the button shows from the first build on.
  Fixture() {
    model.setMetrics({0, 4000, kList.height});
    host = std::make_unique<ui::TestHost>(ScrollChrome{&model, theme, [this] { ++jumps; }}, kList,
                                          ui::TestHost::Options{.loop = &loop});
    host->root();
  }

  base::ManualRunLoop loop;
  ScrollModel model;
  app::Theme theme = app::Theme::light();
  int jumps = 0;
  std::unique_ptr<ui::TestHost> host;

  // One movement of the list, as the list reports it.
  void scrollTo(double offset, double content = 4000) {
    model.setMetrics({offset, content, kList.height});
    model.setShowBar(true);
    model.setTick(model.tick() + 1);
    loop.runPending();
  }
  // The thumb's opacity wrapper; null when the thumb draws nothing.
  const ui::Node* thumb() {
    auto found = host->findAll([](const ui::Node& n) { return n.kind() == "opacity"; });
    return found.empty() ? nullptr : found.front();
  }
  // The drawn capsule: the innermost node of the thumb.
  const ui::Node* capsule() {
    const ui::Node* node = thumb();
    while (node != nullptr && !node->children().empty()) node = node->children().front().get();
    return node != nullptr && node->kind() == "shape" ? node : nullptr;
  }
  double thumbOpacity() {
    const ui::Node* node = thumb();
    return node == nullptr ? 0 : node->opacity();
  }
  const ui::Node* button() { return host->findLabel("Scroll to bottom"); }
};

}  // namespace

TEST(ThinScrollbar, ThumbHeightAndPlaceFollowTheMetrics) {
  struct Case {
    const char* name;
    ScrollMetrics metrics;  // offset, content, visible
    std::optional<Thumb> thumb;
  };
  const Case cases[] = {
      {"a list shorter than its area", {0, 300, 400}, std::nullopt},
      {"a list exactly as tall as its area", {0, 400, 400}, std::nullopt},
      {"no visible height", {0, 900, 0}, std::nullopt},
      {"a negative visible height", {0, 900, -5}, std::nullopt},
      {"twice the area, at the top", {0, 800, 400}, Thumb{200, 0}},
      {"twice the area, halfway", {200, 800, 400}, Thumb{200, 100}},
      {"twice the area, at the end", {400, 800, 400}, Thumb{200, 200}},
      {"a long list gives the minimum", {0, 100000, 400}, Thumb{28, 0}},
      {"a long list at its end", {99600, 100000, 400}, Thumb{28, 372}},
      {"overscroll past the end pins it at the bottom", {99750, 100000, 400}, Thumb{28, 372}},
      {"overscroll past the top pins it at the top", {-60, 800, 400}, Thumb{200, 0}},
      {"an area under 28 points: the thumb fills it", {0, 1000, 20}, Thumb{20, 0}},
      {"an area under 28 points, scrolled to the end", {980, 1000, 20}, Thumb{20, 0}},
      {"an area under 28 points, barely overflowing", {1, 21, 20}, Thumb{20, 0}},
      {"an area of 30 points keeps the minimum", {970, 1000, 30}, Thumb{28, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThinScrollbar::thumb(c.metrics), c.thumb) << c.name;
    if (c.thumb) {
      EXPECT_LE(c.thumb->top + c.thumb->height, c.metrics.visible) << c.name << ": inside the track";
    }
  }
}

TEST(ScrollChrome, DrawsTheThumbAtTheTrailingEdgeWhileShowBarHolds) {
  Fixture f;
  f.scrollTo(1800);  // content 4000, visible 400: 40 high, halfway down
  const ui::Node* capsule = f.capsule();
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(capsule->frame(), base::Rect(257 - 3 - 3, (400 - 40) * 0.5, 3, 40));
  EXPECT_EQ(f.thumbOpacity(), 1);
  // An indicator only: a click there reaches what lies under the chrome.
  EXPECT_EQ(f.host->hit(capsule->frame().center()), nullptr);

  f.model.setShowBar(false);
  testsupport::nextFrame(f.loop);
  EXPECT_EQ(f.thumbOpacity(), 0);

  // However it is asked for, a list that fits shows no thumb (once the
  // button's exit, which animates the change, is over).
  f.scrollTo(0, 390);
  testsupport::nextFrame(f.loop);  // shown at the next frame, where the exit begins
  f.loop.advance(ScrollChrome::buttonAnimation);
  EXPECT_EQ(f.capsule(), nullptr);
  EXPECT_TRUE(f.model.showBar());
}

TEST(ScrollChrome, TheScrollDownButtonShowsWhileMoreThan40PointsLieBelow) {
  struct Case {
    double offset;  // content 1000, visible 400
    bool shown;
  };
  for (const Case& c : {Case{0, true}, Case{559, true}, Case{560, false}, Case{600, false}, Case{700, false}}) {
    Fixture f;
    f.model.setMetrics({c.offset, 1000, 400});
    f.loop.runPending();
    f.loop.advance(1);  // past any transition
    EXPECT_EQ(f.button() != nullptr, c.shown) << "offset " << c.offset;
  }
}

TEST(ScrollChrome, TheButtonSitsCentredAtTheBottomAndJumps) {
  Fixture f;
  f.model.setMetrics({0, 1000, 400});
  f.loop.runPending();
  f.loop.advance(1);
  ASSERT_NE(f.button(), nullptr);
  const base::Rect button = f.button()->frame();
  EXPECT_EQ(button.size, (base::Size{30, 30}));
  EXPECT_NEAR(button.midX(), 257.0 / 2, 0.5);
  EXPECT_EQ(button.maxY(), 400 - 10);
  EXPECT_EQ(f.button()->help(), "Scroll to bottom");

  f.host->click({button.midX(), button.midY()});
  f.host->click({button.minX() + 1, button.minY() + 1});  // outside the disc
  EXPECT_EQ(f.jumps, 1);
  f.host->click({100, 100});
  EXPECT_EQ(f.jumps, 1);
}

TEST(ScrollChrome, TheButtonScalesAndFadesInAndOut) {
  Fixture f;
  const ui::Animation easeOut = ui::Animation::easeOut(ScrollChrome::buttonAnimation);
  const double v = easeOut.value(0.1);
  // The node that comes and goes carries the margin below the button, so
  // its look is the one that scales.
  auto scaled = [&f] {
    auto found = f.host->findAll([](const ui::Node& n) { return n.look().scale != 1; });
    return found.empty() ? nullptr : found.front();
  };

  f.model.setMetrics({3600, 4000, 400});  // at the end: it goes
  f.loop.runPending();
  f.loop.advance(0.1);
  ASSERT_NE(scaled(), nullptr);
  EXPECT_TRUE(scaled()->isGhost());
  EXPECT_NEAR(scaled()->look().scale, 1 - 0.2 * v, 1e-9);
  EXPECT_NEAR(scaled()->opacity(), 1 - v, 1e-9);
  f.loop.advance(0.1);
  EXPECT_EQ(f.button(), nullptr);

  f.model.setMetrics({0, 4000, 400});  // back at the top: it comes
  f.loop.runPending();
  f.loop.advance(0.1);
  ASSERT_NE(scaled(), nullptr);
  EXPECT_FALSE(scaled()->isGhost());
  EXPECT_NEAR(scaled()->look().scale, 0.8 + 0.2 * v, 1e-9);
  EXPECT_NEAR(scaled()->opacity(), v, 1e-9);
  f.loop.advance(0.1);
  EXPECT_EQ(scaled(), nullptr);
  EXPECT_NE(f.button(), nullptr);
}

TEST(ScrollChrome, TheThumbStaysWhileTheListMovesAndFades1Point2SecondsAfterTheLastMovement) {
  Fixture f;
  // Continuous movement for 5 seconds: a tick every 0.1 s.
  for (int step = 0; step < 50; ++step) {
    f.scrollTo(step * 10);
    f.loop.advance(0.1);
    ASSERT_EQ(f.thumbOpacity(), 1) << "at " << (step + 1) * 0.1 << " s";
    ASSERT_TRUE(f.model.showBar());
  }
  f.scrollTo(500);
  f.loop.advance(1.19);
  EXPECT_TRUE(f.model.showBar());
  EXPECT_EQ(f.thumbOpacity(), 1);

  f.loop.advance(0.01 + 1e-9);  // 1.2 s after the last movement (and a hair, for rounding)
  EXPECT_FALSE(f.model.showBar());
  const ui::Animation fade = ui::Animation::easeOut(0.3);
  for (double t : {0.1, 0.2}) {
    f.loop.advance(0.1);
    EXPECT_NEAR(f.thumbOpacity(), 1 - fade.value(t), 1e-6) << t << " s into the fade";
    EXPECT_GT(f.thumbOpacity(), 0);
  }
  f.loop.advance(0.1);
  EXPECT_EQ(f.thumbOpacity(), 0);
  f.loop.advance(1);
  EXPECT_EQ(f.loop.pendingTimers(), 0);  // nothing runs on while the list rests
  EXPECT_FALSE(f.model.showBar());
}
