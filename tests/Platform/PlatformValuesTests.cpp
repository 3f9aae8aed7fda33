// Small values of the platform layer: keys, coordinates, application identities.

#include <gtest/gtest.h>

#include "Platform/ApplicationIdentity.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/ImageBuffer.hpp"
#include "Platform/Key.hpp"
#include "Platform/Struts.hpp"

namespace platform {
namespace {

// The new y is the height less the rectangle's far edge: 900 - (50 + 600) = 250. The x and the
// size stay. Applying it again gives 900 - (250 + 600) = 50, so one function serves both
// directions.
TEST(Coordinates, ATopLeftRectangleBecomesAModelRectangleAndBack) {
  base::Rect topLeft{100, 50, 800, 600};
  base::Rect model = flipped(topLeft, 900);
  EXPECT_EQ(model, (base::Rect{100, 250, 800, 600}));
  EXPECT_EQ(flipped(model, 900), topLeft);
}

// A point has no height to take off, so y = 0 becomes 1080, and 7 becomes 93 and then 7 again.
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
  // The class decides where there is one, so a profile path added to the instance changes nothing.
  // With an empty class the instance is used instead. Names of no known browser pass through as
  // they are, and only two empty names give no identity.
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

// The way back from identity to program is not exact: the classes Chromium and Chromium-browser
// share one identity, which leads to chromium alone. Identities outside the four browsers give no
// executable.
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
  // The modifiers have a fixed order in the text, whatever order they were combined in: shift |
  // super below reads Super+Shift.
  EXPECT_EQ(describe({Key::equal, Modifiers::shift() | Modifiers::super()}), "Super+Shift+=");
  EXPECT_EQ(describe({Key::right, Modifiers::none()}), "→");
  EXPECT_EQ(describe({Key::f10, Modifiers::none()}), "F10");
  EXPECT_EQ(describe({digitKey(7), Modifiers::control()}), "Ctrl+7");
  // Only single digits have a key; 10 gives unknown instead of running on into other keys.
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
  // Four pixels of four bytes each make 16 bytes a row, with no padding at this width.
  EXPECT_EQ(buffer.stride(), 16);
  buffer.fill(0xffffffff);
  buffer.resize(2, 2);
  // This pixel lay inside the old, filled image as well, so 0 shows that even shrinking clears the
  // content.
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
  // The bar's columns 0 to 1919 include both ends. They lie on the left monitor, which loses 40
  // rows (1080 - 40 = 1040), and stop one column short of the right monitor at x = 1920.
  EXPECT_EQ(visibleArea(left, {bar}, desktop), (base::Rect{0, 0, 1920, 1040}));
  EXPECT_EQ(visibleArea(right, {bar}, desktop), right);
}

TEST(Struts, StrutsOnSeveralEdgesAddUp) {
  base::Size desktop{1920, 1080};
  base::Rect monitor{0, 0, 1920, 1080};
  // The arguments run left, right, top, bottom. Together the two struts take 60 from the left, 25
  // from the top and 30 from the bottom, leaving 1920 - 60 = 1860 by 1080 - 55 = 1025.
  std::vector<Strut> struts{Strut::wholeEdges(0, 0, 25, 0, desktop), Strut::wholeEdges(60, 0, 0, 30, desktop)};
  EXPECT_EQ(visibleArea(monitor, struts, desktop), (base::Rect{60, 25, 1860, 1025}));
}

TEST(Struts, AStrutReachingPastTheWholeMonitorIsIgnored) {
  base::Size desktop{1920, 1080};
  base::Rect monitor{0, 0, 1920, 1080};
  // Taking 2000 rows from 1080 would leave a negative height, so the strut is dropped and the
  // monitor stays whole.
  EXPECT_EQ(visibleArea(monitor, {Strut::wholeEdges(0, 0, 2000, 0, desktop)}, desktop), monitor);
}

TEST(Struts, AMonitorBelowAnotherKeepsItsTopWhenTheStrutReservesTheDesktopsTop) {
  // Two monitors stacked; the top bar belongs to the upper one only.
  base::Size desktop{1920, 2160};
  base::Rect lower{0, 1080, 1920, 1080};
  // Struts are measured from the edge of the desktop, not of the monitor: this one covers rows 0
  // to 29, and the lower monitor starts at row 1080.
  EXPECT_EQ(visibleArea(lower, {Strut::wholeEdges(0, 0, 30, 0, desktop)}, desktop), lower);
}

// What each monitor leaves free, from the window manager's work area where it
// gives one and from the docks' struts where it does not. Top-left
// coordinates, the main monitor first.
TEST(VisibleAreas, TheWorkAreaWinsWhereItIsGivenAndTheStrutsServeWhereItIsNot) {
  const base::Size single{1440, 900};
  const base::Rect whole{0, 0, 1440, 900};
  const Strut bottomBar = Strut::wholeEdges(0, 0, 0, 25, single);
  // Side by side: a 1440 × 900 main monitor and a 1920 × 1080 one to its right.
  const base::Size pair{3360, 1080};
  const base::Rect left{0, 0, 1440, 900};
  const base::Rect right{1440, 0, 1920, 1080};
  // The strut counts from the desktop's bottom at 1080, but this monitor ends at 900. The first
  // 180 rows therefore lie below it, and 30 more are the bar itself: 210 in all, which leaves 870.
  const Strut barOnLeft{.bottom = 1080 - 900 + 30, .bottomStartX = 0, .bottomEndX = 1439};
  const Strut barOnRight{.top = 30, .topStartX = 1440, .topEndX = 3359};
  struct Case {
    const char* what;
    std::vector<base::Rect> monitors;
    std::optional<base::Rect> workArea;
    std::vector<Strut> struts;
    base::Size desktop;
    std::vector<base::Rect> expected;
  };
  // With two monitors the work area shapes only the first, and the other relies on the struts. In
  // the row with the panel on the main one, the work area is 870 high, yet the right monitor keeps
  // its 1080. In the next row the left monitor starts at y = 30 because of the work area, although
  // no strut touches it.
  const Case cases[] = {
      {"nothing reserved", {whole}, std::nullopt, {}, single, {whole}},
      {"no work area: the struts", {whole}, std::nullopt, {bottomBar}, single, {{0, 0, 1440, 875}}},
      {"a work area smaller than the screen, no strut (the window manager's own margins)",
       {whole}, base::Rect{10, 20, 1400, 860}, {}, single, {{10, 20, 1400, 860}}},
      {"the work area over the struts", {whole}, base::Rect{0, 0, 1440, 870}, {bottomBar}, single,
       {{0, 0, 1440, 870}}},
      {"a work area that leaves the monitor nothing is not taken", {whole}, base::Rect{2000, 0, 100, 100},
       {bottomBar}, single, {{0, 0, 1440, 875}}},
      {"two monitors, a panel on the main one", {left, right}, base::Rect{0, 0, 3360, 1080 - 210}, {barOnLeft},
       pair, {{0, 0, 1440, 870}, right}},
      {"two monitors, a panel on the other one", {left, right}, base::Rect{0, 30, 3360, 1050}, {barOnRight},
       pair, {{0, 30, 1440, 870}, {1440, 30, 1920, 1050}}},
      {"two monitors, no work area", {left, right}, std::nullopt, {barOnLeft, barOnRight}, pair,
       {{0, 0, 1440, 870}, {1440, 30, 1920, 1050}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visibleAreas(c.monitors, c.workArea, c.struts, c.desktop), c.expected) << c.what;
  }
}

TEST(VisibleAreas, TheWorkAreaIsTheCurrentDesktopsFourValues) {
  // Each desktop has four values in a row: x, y, width and height. Desktop 1 therefore starts at
  // index 4 and gives {0, 25, 1440, 875}.
  const std::vector<long> two{0, 0, 1440, 875, 0, 25, 1440, 875};
  struct Case {
    std::vector<long> values;
    long current;
    std::optional<base::Rect> expected;
  };
  // A desktop counts only if all four of its values are present and its area is not empty. Four
  // times 0x7fffffff does not fit in 32 bits, so the last row catches a range check that relies on
  // a product of that width.
  const Case cases[] = {
      {two, 0, base::Rect{0, 0, 1440, 875}},
      {two, 1, base::Rect{0, 25, 1440, 875}},
      {two, 2, std::nullopt},            // a desktop the list does not hold
      {two, -1, base::Rect{0, 0, 1440, 875}},  // none current: the first
      {{0, 0, 1440}, 0, std::nullopt},   // cut short
      {{0, 0, 0, 875}, 0, std::nullopt},  // empty
      {two, 0x7fffffffL, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workAreaOf(c.values, c.current), c.expected) << "desktop " << c.current << " of " << c.values.size();
  }
}

}  // namespace
}  // namespace platform
