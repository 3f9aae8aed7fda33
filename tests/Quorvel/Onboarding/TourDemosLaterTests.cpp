#include "Quorvel/Onboarding/TourDemosLater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace app {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double tolerance = 1e-3;

double justAfter(double t) { return std::nextafter(t, inf); }
double justBefore(double t) { return std::nextafter(t, -inf); }

// ---------------------------------------------------------------------------
// Scenes

void expectPins(const PinsScene& actual, const PinsScene& expected, double t) {
  SCOPED_TRACE(testing::Message() << "t = " << t << ": " << actual);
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

PinsScene::Dragged draggedAt(double opacity, double rowY) {
  return {.opacity = opacity, .row = {70, rowY}, .pointer = {150, rowY + 8}};
}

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
  ASSERT_TRUE(start.dragged && end.dragged);
  EXPECT_EQ(start.dragged->row, (base::Point{70, 304}));
  EXPECT_EQ(end.dragged->row, (base::Point{70, 134}));
  for (int step = 101; step < 280; ++step) {
    const double t = step / 100.0;
    const PinsScene scene = pinsScene(t);
    ASSERT_TRUE(scene.dragged) << t;
    EXPECT_NEAR(scene.dragged->pointer.x - scene.dragged->row.x, 80, 1e-9) << t;
    EXPECT_NEAR(scene.dragged->pointer.y - scene.dragged->row.y, 8, 1e-9) << t;
  }
}

void expectPause(const PauseScene& actual, const PauseScene& expected, double t) {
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
  return {.page = {206, 25, 514, 310}, .sidebar = {12, 15}};
}
// The scene with the sidebar gone: the page across the canvas with its strip.
PauseScene pausedScene() {
  return {.paused = 1, .page = {20, 25, 700, 310}, .tabStrip = true, .sidebar = {-174, 15}, .sidebarOpacity = 0};
}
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
  EXPECT_FALSE(pauseScene(1.8).tabStrip);
  EXPECT_TRUE(pauseScene(justAfter(1.8)).tabStrip);
  for (int step = 0; step <= 1800; ++step) {
    const double t = step / 200.0;
    const PauseScene scene = pauseScene(t);
    EXPECT_EQ(scene.tabStrip, scene.paused > 0.5) << t;
    // The page always fills the room the sidebar leaves, up to 20 points from the right.
    EXPECT_NEAR(scene.page.maxX(), 720, 1e-9) << t;
  }
}

TEST(LibraryScene, TheRouteCardComesInOverDimmedBlurredColumnsAndGoesAgain) {
  struct Case {
    double t;
    double card;
  };
  const Case cases[] = {
      {0, 0}, {1, 0}, {3, 0}, {4.2, 0}, {4.5, 0.5}, {4.8, 1}, {6, 1}, {8.3, 1}, {8.6, 0.5}, {8.9, 0}, {9, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(libraryScene(c.t).card, c.card, tolerance) << c.t;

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
  EXPECT_EQ(libraryScene(LibraryDemo::duration), libraryScene(0)) << libraryScene(LibraryDemo::duration);
  EXPECT_EQ(pauseScene(PauseDemo::duration), pauseScene(0)) << pauseScene(PauseDemo::duration);
  // And at 0 every key row, pointer, badge and outline is out of sight.
  EXPECT_FALSE(pinsScene(0).dragged);
  EXPECT_EQ(pinsScene(0).favorites, 0);
  EXPECT_EQ(pauseScene(0).keysOpacity, 0);
  EXPECT_EQ(pauseScene(0).badgeOpacity, 0);
  EXPECT_EQ(libraryScene(0).card, 0);
}

TEST(TourDemoScenes, TheLibraryLabelNamesTheHostTheCardShows) {
  EXPECT_EQ(LibraryDemo::label(),
            "Animation: the Library shows the Work, Personal and Reading Spaces side by side. Then an Air Traffic "
            "Control route appears: links to docs.example.com open in the Work Space.");
}

}  // namespace
}  // namespace app
