#include "Quorvel/Onboarding/TourDemos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace app {

void PrintTo(const DemoPageShown& page, std::ostream* out) { *out << page.title; }

void PrintTo(const WelcomeScene& s, std::ostream* out) {
  *out << "{sidebarX " << s.sidebarX << ", opacity " << s.sidebarOpacity << ", icon " << s.iconScale << "}";
}

void PrintTo(const SidebarScene& s, std::ostream* out) {
  *out << "{page " << s.page.title << " at " << s.pageX << " × " << s.pageWidth << ", sidebar " << s.sidebarX
       << " (work " << s.workX << ", personal " << s.personalX << "), keys " << s.keys.press << "/"
       << s.keys.opacity << ", hand " << s.handX << "/" << s.handOpacity << "}";
}

namespace {

// What the eye sees of a scene: a layer at opacity 0 has no place or press.
SidebarScene seen(SidebarScene s) {
  if (s.keys.opacity == 0) s.keys.press = 0;
  if (s.handOpacity == 0) s.handX = 0;
  return s;
}

TEST(WelcomeDemo, StillsShowThePageAloneThenTheSidebarFullyIn) {
  const WelcomeScene alone{.sidebarX = -200, .sidebarOpacity = 0, .iconScale = 0.96};
  const WelcomeScene in{.sidebarX = 12, .sidebarOpacity = 1, .iconScale = 1};
  struct Case {
    double t;
    WelcomeScene scene;
  };
  const Case cases[] = {
      {0, alone}, {0.4, alone}, {0.6, alone}, {1.4, in}, {2, in}, {4.5, in}, {6.3, in}, {6.9, alone}, {7, alone},
  };
  for (const Case& c : cases) EXPECT_EQ(welcomeScene(c.t), c.scene) << "t = " << c.t;
}

TEST(WelcomeDemo, SidebarSlidesInAndOutSmoothlyAndTheLoopCloses) {
  // Half-way through the slide the eased progress is one half.
  const WelcomeScene half = welcomeScene(1.0);
  EXPECT_NEAR(half.sidebarX, -94, 1e-9);
  EXPECT_NEAR(half.sidebarOpacity, 0.5, 1e-9);
  EXPECT_NEAR(half.iconScale, 0.98, 1e-9);

  double last = welcomeScene(0).sidebarX;
  for (double t = 0.6; t <= 1.4; t += 0.05) {
    const double x = welcomeScene(t).sidebarX;
    EXPECT_GE(x, last) << t;
    EXPECT_LT(x - last, 25) << "no jump at " << t;
    last = x;
  }
  EXPECT_EQ(welcomeScene(std::nextafter(WelcomeDemo::duration, 0.0)), welcomeScene(0));
  EXPECT_EQ(welcomeScene(WelcomeDemo::duration), welcomeScene(0));
}

TEST(SidebarDemo, StillsShowEachStepOfTheStory) {
  const SidebarScene start{
      .page = DemoPageShown::roadmap(),
      .pageX = 206,
      .pageWidth = 514,
      .sidebarX = 12,
      .workX = 0,
      .personalX = 186,
      .keys = {},
      .handX = 130,
      .handOpacity = 0,
  };
  SidebarScene pressed = start;
  pressed.keys = {.press = 1, .opacity = 1};
  SidebarScene hidden = start;
  hidden.pageX = 20;
  hidden.pageWidth = 700;
  hidden.sidebarX = -174;
  hidden.keys = {.press = 0, .opacity = 1};
  SidebarScene swiped = start;
  swiped.page = DemoPageShown::pasta();
  swiped.workX = -186;
  swiped.personalX = 0;
  swiped.handX = 60;
  swiped.handOpacity = 1;
  SidebarScene hiddenPressed = hidden;
  hiddenPressed.keys.press = 1;
  SidebarScene settled = swiped;
  settled.handOpacity = 0;

  struct Case {
    double t;
    SidebarScene scene;
  };
  const Case cases[] = {
      {0, start},    {0.5, start},   {1.2, pressed}, {2.2, hidden}, {2.9, hiddenPressed},
      {4.3, start},  {5.6, swiped},  {7, settled},   {8.2, settled}, {8.9, start},
  };
  for (const Case& c : cases) EXPECT_EQ(seen(sidebarScene(c.t)), seen(c.scene)) << "t = " << c.t;

  // Between 3.4 and 3.75 the keys fade; the sidebar is back.
  const SidebarScene fading = sidebarScene(3.6);
  EXPECT_EQ(fading.sidebarX, 12);
  EXPECT_GT(fading.keys.opacity, 0);
  EXPECT_LT(fading.keys.opacity, 1);
  EXPECT_EQ(fading.keys.press, 0);
}

TEST(SidebarDemo, ThePageSwitchesOnlyOnceTheSwipeIsPastHalfWay) {
  struct Case {
    double t;
    const char* title;
  };
  // The swipe is half-way at 5.15 going and at 8.55 coming back.
  const Case cases[] = {
      {5.14, "Product Roadmap"}, {5.16, "Weeknight Pasta"}, {8.54, "Weeknight Pasta"}, {8.56, "Product Roadmap"},
  };
  for (const Case& c : cases) EXPECT_EQ(sidebarScene(c.t).page.title, c.title) << "t = " << c.t;

  // While the sidebar hides, the page takes exactly the room it leaves.
  for (double t = 1.2; t <= 1.6; t += 0.05) {
    const SidebarScene s = sidebarScene(t);
    EXPECT_NEAR(s.pageX + s.pageWidth, 720, 1e-9) << t;
    EXPECT_NEAR(s.pageX - s.sidebarX, 194, 1e-9) << t;
  }
}

TEST(SidebarDemo, TheLoopClosesWithoutAJump) {
  EXPECT_EQ(seen(sidebarScene(SidebarDemo::duration)), seen(sidebarScene(0)));
  EXPECT_EQ(seen(sidebarScene(std::nextafter(SidebarDemo::duration, 0.0))), seen(sidebarScene(0)));
  // Nothing is shown at the start: no keys, no hand, no caption.
  const SidebarScene first = sidebarScene(0);
  EXPECT_EQ(first.keys.opacity, 0);
  EXPECT_EQ(first.handOpacity, 0);
}

}  // namespace
}  // namespace app
