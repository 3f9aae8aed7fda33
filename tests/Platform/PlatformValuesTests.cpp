// Small values of the platform layer: keys, coordinates, application identities.

#include <gtest/gtest.h>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/ImageBuffer.hpp"
#include "Platform/Key.hpp"
#include "Platform/Struts.hpp"

namespace platform {
namespace {

TEST(Coordinates, ATopLeftRectangleBecomesAModelRectangleAndBack) {
  base::Rect topLeft{100, 50, 800, 600};
  base::Rect model = flipped(topLeft, 900);
  EXPECT_EQ(model, (base::Rect{100, 250, 800, 600}));
  EXPECT_EQ(flipped(model, 900), topLeft);
}

TEST(Coordinates, APointFlipsAroundTheHeight) {
  EXPECT_EQ(flipped(base::Point{10, 0}, 1080), (base::Point{10, 1080}));
  EXPECT_EQ(flipped(flipped(base::Point{3, 7}, 100), 100), (base::Point{3, 7}));
}

TEST(ApplicationIdentity, BrowsersAreKnownByTheirWindowClass) {
  struct Case {
    const char* instance;
    const char* className;
    std::optional<std::string> identity;
  };
  const Case cases[] = {
      {"google-chrome", "Google-chrome", "com.google.Chrome"},
      {"google-chrome (/tmp/profile)", "Google-chrome", "com.google.Chrome"},
      {"google-chrome-beta", "Google-chrome-beta", "com.google.Chrome.beta"},
      {"google-chrome-unstable", "Google-chrome-unstable", "com.google.Chrome.dev"},
      {"chromium", "Chromium", "com.google.chrome.for.testing"},
      {"chromium-browser", "Chromium-browser", "com.google.chrome.for.testing"},
      {"chromium", "", "com.google.chrome.for.testing"},
      {"xterm", "XTerm", "XTerm"},
      {"solo", "", "solo"},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(applicationIdentity(c.instance, c.className), c.identity) << c.instance << " / " << c.className;
  }
}

TEST(ApplicationIdentity, EachBrowserHasItsExecutable) {
  EXPECT_EQ(executableFor("com.google.Chrome"), "google-chrome");
  EXPECT_EQ(executableFor("com.google.Chrome.beta"), "google-chrome-beta");
  EXPECT_EQ(executableFor("com.google.Chrome.dev"), "google-chrome-unstable");
  EXPECT_EQ(executableFor("com.google.chrome.for.testing"), "chromium");
  EXPECT_EQ(executableFor("com.apple.Safari"), std::nullopt);
  EXPECT_EQ(executableFor("dev.drennick.quorvel"), std::nullopt);
}

TEST(Key, ChordsReadAsAPersonWritesThem) {
  EXPECT_EQ(describe({Key::s, Modifiers::control() | Modifiers::alt() | Modifiers::super()}), "Ctrl+Alt+Super+S");
  EXPECT_EQ(describe({Key::equal, Modifiers::shift() | Modifiers::super()}), "Super+Shift+=");
  EXPECT_EQ(describe({Key::right, Modifiers::none()}), "→");
  EXPECT_EQ(describe({Key::f10, Modifiers::none()}), "F10");
  EXPECT_EQ(describe({digitKey(7), Modifiers::control()}), "Ctrl+7");
  EXPECT_EQ(digitKey(10), Key::unknown);
}

TEST(Key, ModifiersCombineAsASet) {
  Modifiers both = Modifiers::control() | Modifiers::shift();
  EXPECT_TRUE(both.contains(Modifiers::shift()));
  EXPECT_FALSE(both.contains(Modifiers::alt()));
  EXPECT_EQ(both.without(Modifiers::shift()), Modifiers::control());
  EXPECT_TRUE(Modifiers::none().empty());
}

TEST(ImageBuffer, ResizingClearsAndNegativeSizesAreEmpty) {
  ImageBuffer buffer(4, 3);
  EXPECT_EQ(buffer.stride(), 16);
  buffer.fill(0xffffffff);
  buffer.resize(2, 2);
  EXPECT_EQ(buffer.pixel(1, 1), 0u);
  buffer.resize(-5, 3);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(Struts, ADockReservesItsBandOnlyOnTheMonitorItTouches) {
  base::Size desktop{3840, 1080};
  base::Rect left{0, 0, 1920, 1080};
  base::Rect right{1920, 0, 1920, 1080};
  // A 40-pixel bar along the bottom of the left monitor only.
  Strut bar{.bottom = 40, .bottomStartX = 0, .bottomEndX = 1919};
  EXPECT_EQ(visibleArea(left, {bar}, desktop), (base::Rect{0, 0, 1920, 1040}));
  EXPECT_EQ(visibleArea(right, {bar}, desktop), right);
}

TEST(Struts, StrutsOnSeveralEdgesAddUp) {
  base::Size desktop{1920, 1080};
  base::Rect monitor{0, 0, 1920, 1080};
  std::vector<Strut> struts{Strut::wholeEdges(0, 0, 25, 0, desktop), Strut::wholeEdges(60, 0, 0, 30, desktop)};
  EXPECT_EQ(visibleArea(monitor, struts, desktop), (base::Rect{60, 25, 1860, 1025}));
}

TEST(Struts, AStrutReachingPastTheWholeMonitorIsIgnored) {
  base::Size desktop{1920, 1080};
  base::Rect monitor{0, 0, 1920, 1080};
  EXPECT_EQ(visibleArea(monitor, {Strut::wholeEdges(0, 0, 2000, 0, desktop)}, desktop), monitor);
}

TEST(Struts, AMonitorBelowAnotherKeepsItsTopWhenTheStrutReservesTheDesktopsTop) {
  // Two monitors stacked; the top bar belongs to the upper one only.
  base::Size desktop{1920, 2160};
  base::Rect lower{0, 1080, 1920, 1080};
  EXPECT_EQ(visibleArea(lower, {Strut::wholeEdges(0, 0, 30, 0, desktop)}, desktop), lower);
}

}  // namespace
}  // namespace platform
