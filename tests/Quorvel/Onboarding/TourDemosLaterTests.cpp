/*
 * Checks the looping demonstrations of the tour in two steps. First the scene functions, which
 * turn a time in seconds into plain values, are compared with tables of times and at the exact
 * moments where something switches. Then the views are rendered to bitmaps and compared pixel by
 * pixel with a direct drawing of the scene for the same time, so the view tests can lean on the
 * scene tests. The rendering tests share one text engine and one stage size, and the list of
 * demonstrations lets the same checks run over pins, library and pause.
 */
#include "Quorvel/Onboarding/TourDemosLater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Quorvel/Common/FaviconCache.hpp"
#include "Quorvel/Onboarding/DemoClock.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace app {
namespace {

// Used only as the direction for nextafter, which steps one representable double towards it.
constexpr double inf = std::numeric_limits<double>::infinity();
// Wide enough for table values rounded to three or four decimals, such as 154.073 or 0.7407.
constexpr double tolerance = 1e-3;

// Together with justBefore this tells an open bound from a closed one: no double lies between t
// and the result, so a switch placed even slightly off is caught.
double justAfter(double t) { return std::nextafter(t, inf); }
double justBefore(double t) { return std::nextafter(t, -inf); }

// ---------------------------------------------------------------------------
// Scenes

void expectPins(const PinsScene& actual, const PinsScene& expected, double t) {
  // The trace adds the time and the printed scene to each failure below, since the line number
  // alone would not tell which table row failed.
  SCOPED_TRACE(testing::Message() << "t = " << t << ": " << actual);
  // A fatal check in a helper leaves only the helper, so the caller goes on with its next row. It
  // has to come first: past it both sides have a dragged copy or neither has, and one test is
  // enough before both are dereferenced.
  ASSERT_EQ(actual.dragged.has_value(), expected.dragged.has_value());
  if (expected.dragged) {
    EXPECT_NEAR(actual.dragged->opacity, expected.dragged->opacity, tolerance);
    EXPECT_NEAR(actual.dragged->row.x, expected.dragged->row.x, tolerance);
    EXPECT_NEAR(actual.dragged->row.y, expected.dragged->row.y, tolerance);
    EXPECT_NEAR(actual.dragged->pointer.x, expected.dragged->pointer.x, tolerance);
    EXPECT_NEAR(actual.dragged->pointer.y, expected.dragged->pointer.y, tolerance);
  }
  EXPECT_EQ(actual.pinned, expected.pinned);
  EXPECT_NEAR(actual.favorites, expected.favorites, tolerance);
  EXPECT_NEAR(actual.keyPress, expected.keyPress, tolerance);
}

// The pointer is tied to the row, 80 to the right and 8 down: a row at {70, 304} has it at {150,
// 312}. Only the height changes during the drag.
PinsScene::Dragged draggedAt(double opacity, double rowY) {
  return {.opacity = opacity, .row = {70, rowY}, .pointer = {150, rowY + 8}};
}

// The rise runs from 304 at 1.2 s to 134 at 2.6 s, eased by 3x² − 2x³. Half-way, at 1.9 s, that
// gives 219. At 2.3 s x is 1.1 / 1.4 = 0.7857, eased to 0.8819, and 304 − 170 · 0.8819 = 154.07.
TEST(PinsScene, FollowsTheDragThePinAndTheFavoritesThroughTheLoop) {
  struct Case {
    double t;
    PinsScene scene;
  };
  const Case cases[] = {
      {0, {}},
      {0.5, {}},  // keyframe: the sidebar before the pin, nothing over it
      {1.0, {}},
      {1.1, {.dragged = draggedAt(0.5, 304)}},  // the copy fades in where the Today row stands
      {1.2, {.dragged = draggedAt(1, 304)}},
      {1.9, {.dragged = draggedAt(1, 219)}},    // half-way up
      {2.3, {.dragged = draggedAt(1, 154.073)}},  // keyframe: near the pinned tabs
      {2.6, {.dragged = draggedAt(1, 134)}},
      {2.7, {.dragged = draggedAt(0.5, 134)}},  // fading; the sidebar not yet pinned
      {2.8, {.pinned = true}},
      {4, {.pinned = true}},  // keyframe: the pinned tab alone
      {4.4, {.pinned = true}},
      {4.75, {.pinned = true, .favorites = 1}},
      {5.0, {.pinned = true, .favorites = 1}},
      {5.2, {.pinned = true, .favorites = 1, .keyPress = 1}},
      {5.5, {.pinned = true, .favorites = 1, .keyPress = 1}},
      {5.7, {.pinned = true, .favorites = 1}},
      {6, {.pinned = true, .favorites = 1}},  // keyframe: the favorites outlined
      {6.75, {.pinned = true}},
      {7.4, {}},
      {8, {}},
  };
  for (const Case& c : cases) expectPins(pinsScene(c.t), c.scene, c.t);
}

// Both ends are open: at 2.7 the tab is not pinned yet and at 7.4 it no longer is, while the
// nearest doubles inside are pinned. Turning a < into a <= in the scene would fail here, though
// the table above might not notice.
TEST(PinsScene, PinnedOnlyAfterTwoPointSevenAndBackAtSevenPointFourExactly) {
  EXPECT_FALSE(pinsScene(2.7).pinned);
  EXPECT_TRUE(pinsScene(justAfter(2.7)).pinned);
  EXPECT_TRUE(pinsScene(justBefore(7.4)).pinned);
  EXPECT_FALSE(pinsScene(7.4).pinned);
}

TEST(PinsScene, TheDraggedRowRisesFromTodayAboveTheLineWithThePointerBelowRight) {
  // Shown at the start and the end of the drag: d = 0 up to 1.2 s, d = 1 from 2.6 s.
  const PinsScene start = pinsScene(1.2);
  const PinsScene end = pinsScene(2.6);
  // Without this, a missing copy at either time would make the lines below dereference an empty
  // optional.
  ASSERT_TRUE(start.dragged && end.dragged);
  EXPECT_EQ(start.dragged->row, (base::Point{70, 304}));
  EXPECT_EQ(end.dragged->row, (base::Point{70, 134}));
  // Counting in whole steps and dividing avoids the drift of adding 0.01 again and again. The
  // range is 1.01 to 2.79 s, just inside 1.0 and 2.8, where the table has no copy.
  for (int step = 101; step < 280; ++step) {
    const double t = step / 100.0;
    const PinsScene scene = pinsScene(t);
    ASSERT_TRUE(scene.dragged) << t;
    // The offset is a fixed sum and not an eased value, so the bound is far tighter than
    // `tolerance`.
    EXPECT_NEAR(scene.dragged->pointer.x - scene.dragged->row.x, 80, 1e-9) << t;
    EXPECT_NEAR(scene.dragged->pointer.y - scene.dragged->row.y, 8, 1e-9) << t;
  }
}

void expectPause(const PauseScene& actual, const PauseScene& expected, double t) {
  // The same kind of trace as for the pins. No check in this helper is fatal, since nothing here
  // is optional, so one run lists each value that is off.
  SCOPED_TRACE(testing::Message() << "t = " << t << ": " << actual);
  EXPECT_NEAR(actual.paused, expected.paused, tolerance);
  EXPECT_NEAR(actual.page.x(), expected.page.x(), tolerance);
  EXPECT_NEAR(actual.page.y(), expected.page.y(), tolerance);
  EXPECT_NEAR(actual.page.width(), expected.page.width(), tolerance);
  EXPECT_NEAR(actual.page.height(), expected.page.height(), tolerance);
  EXPECT_EQ(actual.tabStrip, expected.tabStrip);
  EXPECT_NEAR(actual.sidebar.x, expected.sidebar.x, tolerance);
  EXPECT_NEAR(actual.sidebar.y, expected.sidebar.y, tolerance);
  EXPECT_NEAR(actual.sidebarOpacity, expected.sidebarOpacity, tolerance);
  EXPECT_NEAR(actual.keysOpacity, expected.keysOpacity, tolerance);
  EXPECT_NEAR(actual.keyPress, expected.keyPress, tolerance);
  EXPECT_NEAR(actual.badgeOpacity, expected.badgeOpacity, tolerance);
}

// The scene with the sidebar in place: the page beside it, no strip.
PauseScene withSidebar() {
  // The page's right edge is 206 + 514 = 720. Fields not named here keep the defaults of
  // PauseScene.
  return {.page = {206, 25, 514, 310}, .sidebar = {12, 15}};
}
// The scene with the sidebar gone: the page across the canvas with its strip.
PauseScene pausedScene() {
  // Against the scene with the sidebar, the page's left edge and the sidebar both move by 186 (206
  // to 20, 12 to −174), and the page grows by the same 186, so its right edge stays at 720.
  return {.paused = 1, .page = {20, 25, 700, 310}, .tabStrip = true, .sidebar = {-174, 15}, .sidebarOpacity = 0};
}
// The scene is taken by value, so a row's change works on its own copy and the base scenes can be
// reused freely.
template <class Change>
PauseScene with(PauseScene scene, Change change) {
  change(scene);
  return scene;
}

TEST(PauseScene, PausesAndResumesThroughTheLoop) {
  struct Case {
    double t;
    PauseScene scene;
  };
  // In-between rows follow from `paused`. At 1.9 s the move, from 1.5 to 2.1 s, is two thirds
  // done, eased to 20/27 = 0.7407. The shift is 186 · 0.7407 = 137.78, so the page starts at 206 −
  // 137.78 = 68.22, the sidebar at 12 − 137.78 = −125.78, and its opacity is 0.2593.
  const Case cases[] = {
      {0, withSidebar()},
      {0.6, withSidebar()},  // keyframe
      {1.15, with(withSidebar(), [](PauseScene& s) { s.keysOpacity = 1; })},
      {1.4, with(withSidebar(), [](PauseScene& s) { s.keysOpacity = 1, s.keyPress = 1; })},
      {1.8, {.paused = 0.5, .page = {113, 25, 607, 310}, .tabStrip = false, .sidebar = {-81, 15},
             .sidebarOpacity = 0.5, .keysOpacity = 1, .keyPress = 0.5}},
      {1.9, with(pausedScene(), [](PauseScene& s) {
         s.paused = 0.7407, s.page = {68.2222, 25, 651.7778, 310}, s.sidebar = {-125.7778, 15},
         s.sidebarOpacity = 0.2593, s.keysOpacity = 1;
       })},
      {2.1, with(pausedScene(), [](PauseScene& s) { s.keysOpacity = 1; })},
      {2.55, with(pausedScene(), [](PauseScene& s) { s.keysOpacity = 0.1983, s.badgeOpacity = 1; })},
      {2.6, with(pausedScene(), [](PauseScene& s) { s.keysOpacity = 0.0554, s.badgeOpacity = 1; })},  // keyframe
      {2.65, with(pausedScene(), [](PauseScene& s) { s.badgeOpacity = 1; })},
      {4.6, with(pausedScene(), [](PauseScene& s) { s.badgeOpacity = 1; })},  // keyframe
      {4.95, with(pausedScene(), [](PauseScene& s) { s.keysOpacity = 1, s.badgeOpacity = 0.6064; })},
      {5.15, with(pausedScene(), [](PauseScene& s) { s.keysOpacity = 1, s.keyPress = 0.8438; })},
      {5.3, with(pausedScene(), [](PauseScene& s) { s.keysOpacity = 1, s.keyPress = 1; })},
      {5.9, with(withSidebar(), [](PauseScene& s) { s.keysOpacity = 1; })},
      {6.35, withSidebar()},
      {6.6, withSidebar()},  // keyframe
      {9, withSidebar()},
  };
  for (const Case& c : cases) expectPause(pauseScene(c.t), c.scene, c.t);
}

TEST(PauseScene, ThePageShowsItsTabStripOnlyPastHalfWay) {
  // At 1.8 s the pause is exactly half-way: no strip yet.
  ASSERT_EQ(pauseScene(1.8).paused, 0.5);
  // Exactly 0.5 counts as not past half-way, and the next double after 1.8 s already does. The
  // fatal check above makes sure that 1.8 really lands on 0.5, or these two lines would test
  // nothing.
  EXPECT_FALSE(pauseScene(1.8).tabStrip);
  EXPECT_TRUE(pauseScene(justAfter(1.8)).tabStrip);
  // Steps of 5 ms from 0 to 9 s, the whole loop, so the rule is also checked while the sidebar
  // comes back.
  for (int step = 0; step <= 1800; ++step) {
    const double t = step / 200.0;
    const PauseScene scene = pauseScene(t);
    EXPECT_EQ(scene.tabStrip, scene.paused > 0.5) << t;
    // The page always fills the room the sidebar leaves, up to 20 points from the right.
    EXPECT_NEAR(scene.page.maxX(), 720, 1e-9) << t;
  }
}

// The card comes in between 4.2 and 4.8 s and leaves between 8.3 and 8.9 s, so the halves fall at
// 4.5 and 8.6.
TEST(LibraryScene, TheRouteCardComesInOverDimmedBlurredColumnsAndGoesAgain) {
  struct Case {
    double t;
    double card;
  };
  const Case cases[] = {
      {0, 0}, {1, 0}, {3, 0}, {4.2, 0}, {4.5, 0.5}, {4.8, 1}, {6, 1}, {8.3, 1}, {8.6, 0.5}, {8.9, 0}, {9, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(libraryScene(c.t).card, c.card, tolerance) << c.t;

  // The rest of the look is derived from `card` alone, so building a scene by hand with 1 and 0
  // tests both ends without the clock.
  const LibraryScene in{.card = 1};
  EXPECT_DOUBLE_EQ(in.columnsOpacity(), 0.25);
  EXPECT_DOUBLE_EQ(in.columnsBlur(), 6);
  EXPECT_DOUBLE_EQ(in.cardScale(), 1);
  const LibraryScene out{.card = 0};
  EXPECT_DOUBLE_EQ(out.columnsOpacity(), 1);
  EXPECT_DOUBLE_EQ(out.columnsBlur(), 0);
  EXPECT_DOUBLE_EQ(out.cardScale(), 0.96);
}

TEST(TourDemoScenes, EveryLoopClosesWhereItStarted) {
  // Nothing jumps when the clock wraps: the scene at the end equals the scene at 0.
  EXPECT_EQ(pinsScene(PinsDemo::duration), pinsScene(0)) << pinsScene(PinsDemo::duration);
  // The scenes are compared exactly, without a tolerance, so the eased values must land on their
  // end values and not just near them. The scene at the end is printed because its odd value is
  // what a failure needs to show.
  EXPECT_EQ(libraryScene(LibraryDemo::duration), libraryScene(0)) << libraryScene(LibraryDemo::duration);
  EXPECT_EQ(pauseScene(PauseDemo::duration), pauseScene(0)) << pauseScene(PauseDemo::duration);
  // And at 0 every key row, pointer, badge and outline is out of sight.
  EXPECT_FALSE(pinsScene(0).dragged);
  EXPECT_EQ(pinsScene(0).favorites, 0);
  EXPECT_EQ(pauseScene(0).keysOpacity, 0);
  EXPECT_EQ(pauseScene(0).badgeOpacity, 0);
  EXPECT_EQ(libraryScene(0).card, 0);
}

// The sentence is spelled out with the host in it, so changing the card's demo host breaks this
// test until the expected text is changed too.
TEST(TourDemoScenes, TheLibraryLabelNamesTheHostTheCardShows) {
  EXPECT_EQ(LibraryDemo::label(),
            "Animation: the Library shows the Work, Personal and Reading Spaces side by side. Then an Air Traffic "
            "Control route appears: links to docs.example.com open in the Work Space.");
}

// ---------------------------------------------------------------------------
// Views

using ui::View;

// The canvas of each demonstration. The scenes' coordinates are relative to it: a page ending at
// 720 leaves 20 points on the right.
constexpr base::Size stage{740, 360};

// The onboarding window draws its demonstrations in white on dark.
View onStage(View view) { return view.foreground(ui::Color::white()).colorScheme(ui::ColorScheme::dark); }

// How many pixels differ by more than `tolerance` in some channel between
// `rect` of `a` and the same rectangle moved by `dx` in `b`.
int differing(const ui::Bitmap& a, const ui::Bitmap& b, const base::Rect& rect, int dx = 0, double tolerance = 0.01) {
  // The rectangle, also after the shift by `dx`, must lie inside both bitmaps, as nothing is
  // clipped here. The right and bottom edges are left out, so a rectangle 740 wide covers x from 0
  // to 739. Alpha is not compared. The parameter hides the file's `tolerance`: at 0.01 a channel
  // may be off by 2 of 255.
  int count = 0;
  for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
    for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
      const ui::Color p = a.pixel(x, y);
      const ui::Color q = b.pixel(x + dx, y);
      if (std::fabs(p.red - q.red) > tolerance || std::fabs(p.green - q.green) > tolerance ||
          std::fabs(p.blue - q.blue) > tolerance) {
        ++count;
      }
    }
  }
  return count;
}

class TourDemoViews : public testing::Test {
 protected:
  // Each call hosts the view anew and the host ends with it, so pictures share no state. Pictures
  // to be compared have to be drawn with the same size and background.
  ui::Bitmap render(View view, base::Size size = stage) {
    ui::TestHost host(onStage(std::move(view)), size, {.text = &text_});
    return host.render(ui::Color::black());
  }

  // Hosts receive a pointer to this engine. As a member it outlives each host made within a test.
  ui::PangoTextEngine text_;
};

// Pairs a demonstration's view, which takes its time from the clock, with functions that draw and
// compare its scenes directly. The direct drawing is the reference the view's picture is held
// against.
struct Demo {
  std::string name;
  View view;
  std::string label;
  std::vector<double> keyframes;
  std::function<View(double t)> draw;
  std::function<bool(double a, double b)> sameScene;
};

// The order matters to the test of the hidden demonstrations, which walks a list of its own in
// step with this one.
std::vector<Demo> demos() {
  return {
      {"pins", View(PinsDemo{}), std::string(PinsDemo::label), PinsDemo::keyframes(),
       [](double t) { return PinsDemo::draw(pinsScene(t)); },
       [](double a, double b) { return pinsScene(a) == pinsScene(b); }},
      {"library", View(LibraryDemo{}), LibraryDemo::label(), LibraryDemo::keyframes(),
       [](double t) { return LibraryDemo::draw(libraryScene(t)); },
       [](double a, double b) { return libraryScene(a) == libraryScene(b); }},
      {"pause", View(PauseDemo{}), std::string(PauseDemo::label), PauseDemo::keyframes(),
       [](double t) { return PauseDemo::draw(pauseScene(t)); },
       [](double a, double b) { return pauseScene(a) == pauseScene(b); }},
  };
}

TEST_F(TourDemoViews, EachIsOneLabelledElementDrawingItsSceneAtTheClocksTime) {
  for (const Demo& demo : demos()) {
    SCOPED_TRACE(demo.name);
    // The second keyframe is used, so each demonstration needs at least two. It lies past the
    // start, so a view that ignored the clock would most likely draw another scene.
    const double t = demo.keyframes[1];
    // The time in the environment stands still, so the view and the reference show the same
    // instant.
    ui::TestHost host(onStage(demo.view.environment<DemoTimeKey>(t)), stage, {.text = &text_});
    const ui::Node* element = host.findLabel(demo.label);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->frame(), base::Rect({0, 0}, stage));
    // No pixel may differ, which holds only if the view adds nothing of its own around the scene.
    EXPECT_EQ(differing(host.render(ui::Color::black()), render(demo.draw(t)), base::Rect({0, 0}, stage)), 0);
  }
}

TEST_F(TourDemoViews, HiddenEachShowsItsLastKeyframe) {
  // The times are written out and not read from the demonstrations, so moving a last keyframe has
  // to be confirmed here as well.
  const struct {
    const char* name;
    double last;
  } expected[] = {{"pins", 6}, {"library", 6}, {"pause", 6.6}};
  const std::vector<Demo> list = demos();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Demo& demo = list[i];
    SCOPED_TRACE(demo.name);
    // This is fatal because after a mismatch in order each later comparison would be against the
    // wrong time.
    ASSERT_EQ(demo.name, expected[i].name);
    EXPECT_EQ(demo.keyframes.back(), expected[i].last);
    // No time is set here: being hidden is enough to make the view settle on its last keyframe.
    const ui::Bitmap hidden = render(demo.view.environment<DemoVisibleKey>(false));
    EXPECT_EQ(differing(hidden, render(demo.draw(expected[i].last)), base::Rect({0, 0}, stage)), 0);
  }
}

// Every keyframe side by side in the demonstration's frame, written to the
// build folder for a person to look at. Each still shows something beyond
// the empty frame, and consecutive stills differ unless their scenes agree.
TEST_F(TourDemoViews, ContactSheetsShowEveryKeyframe) {
  constexpr double margin = 40;
  constexpr double gap = 40;
  for (const Demo& demo : demos()) {
    SCOPED_TRACE(demo.name);
    const int count = static_cast<int>(demo.keyframes.size());
    // Both sheets come from this one layout, with the drawing or with nothing inside the frames,
    // so they differ only in what the demonstration draws.
    auto sheet = [&](const std::function<View(double)>& content) {
      std::vector<View> frames;
      for (double t : demo.keyframes) frames.push_back(DemoFrame(content(t)));
      return ui::HStack(gap, std::move(frames)).padding(margin).background(View(Welcome::ink));
    };
    // Four keyframes, for example, give 80 + 4 · 740 + 3 · 40 = 3160 by 440. The sum has to follow
    // the layout in `sheet`, or the frames would not lie where frameAt looks.
    const base::Size size{margin * 2 + count * stage.width + (count - 1) * gap, margin * 2 + stage.height};
    const ui::Bitmap picture = render(sheet(demo.draw), size);
    const ui::Bitmap empty = render(sheet([](double) { return ui::EmptyView(); }), size);
    ASSERT_TRUE(picture.writePng(viewsupport::pngPath("tour-" + demo.name + ".png")).ok());

    // Counts from the left: still 0 starts at x = 40, still 1 at 40 + 780 = 820.
    auto frameAt = [&](int i) { return base::Rect(margin + i * (stage.width + gap), margin, stage.width, stage.height); };
    const int area = static_cast<int>(stage.width * stage.height);
    for (int i = 0; i < count; ++i) {
      // A tenth of 740 · 360 = 266400 is 26640 pixels, so a few stray marks do not pass for a
      // drawing.
      EXPECT_GT(differing(picture, empty, frameAt(i)), area / 10) << "blank still at " << demo.keyframes[i];
    }
    for (int i = 0; i + 1 < count; ++i) {
      const double a = demo.keyframes[i];
      const double b = demo.keyframes[i + 1];
      // The sheet is compared with itself, moved by one frame and one gap, 780 pixels, which lays
      // still i + 1 over still i.
      const int changed = differing(picture, picture, frameAt(i), static_cast<int>(stage.width + gap));
      // Keyframes may share a scene, and then the stills must match exactly. Otherwise a change of
      // more than 200 pixels is asked for, so that it can be seen.
      if (demo.sameScene(a, b)) {
        EXPECT_EQ(changed, 0) << a << " and " << b << " show one scene";
      } else {
        EXPECT_GT(changed, 200) << a << " and " << b;
      }
    }
  }
}

TEST_F(TourDemoViews, TheDraggedRowKeepsItsPlaceWithoutAnIcon) {
  // With the icon missing from the cache, the row keeps an empty 16-point
  // square before its title.
  FaviconCache none("/nonexistent", [](const std::filesystem::path&) { return FaviconCache::Image(); });
  // At 2.6 s the copy is fully opaque and has arrived at {70, 134}, the numbers used for the
  // title's place below.
  const PinsScene scene = pinsScene(2.6);
  ASSERT_TRUE(scene.dragged);
  // The shared cache and the empty one must give the same place, so the title does not move
  // depending on whether an icon was found. `none` is declared outside the loop and outlives the
  // hosts that point to it.
  for (FaviconCache* cache : {&FaviconCache::shared(), &none}) {
    ui::TestHost host(onStage(PinsDemo::draw(scene).environment<FaviconCacheKey>(cache)), stage, {.text = &text_});
    // The title can occur more than once, in the sidebar's own row and in the dragged copy, so all
    // of them are gathered and one has to be in the right place.
    const std::vector<const ui::Node*> titles =
        host.findAll([](const ui::Node& node) { return node.text() == "Release Checklist"; });
    bool found = false;
    for (const ui::Node* title : titles) {
      // The title starts at 104: the row's 70, then 10 of padding, the 16-point square and 8 of
      // space. Its middle is 15 below the row's top, with one point allowed for how the text is
      // laid out.
      if (title->frame().minX() == 70 + 10 + 16 + 8 && std::fabs(title->frame().midY() - (134 + 15)) <= 1) found = true;
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(TourDemoViews, TheSidebarShowsTheTabPinnedFromTwoPointSevenUntilSevenPointFour) {
  // The sidebar's lists, below where the dragged copy and the pointer pass.
  const base::Rect lists(40, 190, 176, 162);
  const ui::Bitmap before = render(PinsDemo::draw(pinsScene(0.5)));
  const ui::Bitmap pinned = render(PinsDemo::draw(pinsScene(4)));
  // If the two references looked alike here, the comparisons below would pass whatever was drawn.
  EXPECT_GT(differing(before, pinned, lists), 200);
  struct Case {
    double t;
    // A reference avoids copying a bitmap for each row; both pictures live until the test ends.
    const ui::Bitmap& shows;
  };
  // At 2.7 s the copy is still fading over the sidebar, but its row starts at 134 and stays above
  // the compared area, which begins at 190. At 6 s the favorites are outlined, and the lists must
  // not change with them.
  const Case cases[] = {{2.7, before}, {2.8, pinned}, {6, pinned}, {justBefore(7.4), pinned}, {7.4, before}};
  for (const Case& c : cases) {
    EXPECT_EQ(differing(render(PinsDemo::draw(pinsScene(c.t))), c.shows, lists), 0) << c.t;
  }
}

TEST_F(TourDemoViews, TheRouteCardsSpaceFieldStartsUnderItsHostField) {
  ui::TestHost host(onStage(View(RouteCard{})), {RouteCard::width + 40, 240}, {.text = &text_});
  // The two left edges are compared exactly, so both fields have to start from one shared column
  // and not from widths that merely come close.
  EXPECT_EQ(host.frameOfText("Work ▾").minX(), host.frameOfText(std::string(RouteCard::demoHost)).minX());
  // The Library's card shows the host its label names.
  ui::TestHost library(onStage(View(LibraryDemo{}).environment<DemoTimeKey>(6)), stage, {.text = &text_});
  // At 6 s the card is fully in, so its host must be among the drawn texts. Together with the next
  // line this ties the picture and the spoken label to one constant.
  EXPECT_NE(library.findText(std::string(RouteCard::demoHost)), nullptr);
  EXPECT_NE(LibraryDemo::label().find(std::string(RouteCard::demoHost)), std::string::npos);
}

}  // namespace
}  // namespace app
