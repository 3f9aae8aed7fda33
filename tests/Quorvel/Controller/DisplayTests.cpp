// The test screen list and the conversion between model and top-left
// rectangles.

#include <gtest/gtest.h>

#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Controller/Display.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace {

using app::Display;
using base::Rect;

// The bar's 25 points come off the height while y stays put, because y grows upwards in these
// rectangles: 900 becomes 875 and 1080 becomes 1055.
TEST(DisplayTest, AScreenListGivesEachScreenWithItsTopBarLeftOut) {
  auto displays = Display::parseList("1:0,0,1440,900;2:1440,0,1920,1080");
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0], (Display{1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875)}));
  EXPECT_EQ(displays[1], (Display{2, Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055)}));
}

TEST(DisplayTest, EntriesAreReadOrSkippedOneByOne) {
  struct Case {
    const char* entry;
    std::optional<Display> expected;
  };
  // The id must fit 32 unsigned bits: 4294967295 is read and 4294967296 is not. For the negative
  // size, 100,100,-50,-60 covers x 50 to 100 and y 40 to 100, so the visible frame starts at 50,40
  // and its height is 60 - 25 = 35.
  const Case cases[] = {
      {"1:0,0,800,600", Display{1, Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)}},
      {"+7:0,0,800,600", Display{7, Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)}},
      {"4294967295:0,0,800,600", Display{4294967295u, Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)}},
      // Items that are not numbers are dropped; four must remain.
      {"1:0,0,abc,800,600", Display{1, Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)}},
      {"1:,0,,0,800,600,", Display{1, Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)}},
      {"1::0,0,800,600", Display{1, Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)}},
      {"1:-1440,0.5,1440,900", Display{1, Rect(-1440, 0.5, 1440, 900), Rect(-1440, 0.5, 1440, 875)}},
      // A screen lower than the bar keeps a visible height of 0.
      {"1:0,0,800,20", Display{1, Rect(0, 0, 800, 20), Rect(0, 0, 800, 0)}},
      // A negative size is made positive for the visible frame only.
      {"1:100,100,-50,-60", Display{1, Rect(100, 100, -50, -60), Rect(50, 40, 50, 35)}},
      {"1:0,0,800", std::nullopt},
      {"x:0,0,800,600", std::nullopt},
      {"-1:0,0,800,600", std::nullopt},
      {"4294967296:0,0,800,600", std::nullopt},
      {"1:0,0,800,600:5", std::nullopt},
      {"1", std::nullopt},
      {"1:0,0,800,600,5", std::nullopt},
      {"1:0,0,inf,600", std::nullopt},
      {"1:0,0,nan,600", std::nullopt},
      {"1:0,0,1e300,600", std::nullopt},
      {"1: 0,0,800,600", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Display::parseEntry(c.entry), c.expected) << c.entry;
  }
}

TEST(DisplayTest, EmptyEntriesAreSkipped) {
  auto displays = Display::parseList(";;1:0,0,800,600;");
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0].frame, Rect(0, 0, 800, 600));
  EXPECT_TRUE(Display::parseList("").empty());
  // A list with no usable entry is an empty list, not an error.
  EXPECT_TRUE(Display::parseList(";x;1:2:3;").empty());
}

TEST(ScreensTest, TheTestListReplacesTheRealScreensEvenWhenItHoldsNone) {
  platform::FakeWindowSystem system;
  app::Screens real(system, std::nullopt);
  ASSERT_EQ(real.all().size(), 1u);
  EXPECT_EQ(real.visibleFrames(), std::vector<Rect>{Rect(0, 0, 1440, 875)});

  // A list that was given but holds nothing usable still counts as given: only nullopt brings in
  // the window system's screens.
  app::Screens none(system, "nonsense");
  EXPECT_TRUE(none.all().empty());
  EXPECT_TRUE(none.visibleFrames().empty());
  // Without screens a rectangle passes unchanged.
  EXPECT_EQ(none.convert(Rect(100, 50, 800, 600)), Rect(100, 50, 800, 600));
}

TEST(ScreensTest, ConvertingFlipsAroundTheFirstScreensTopAndBackAgain) {
  platform::FakeWindowSystem system;
  app::Screens screens(system, "1:0,0,1440,900;2:1440,0,1920,1080");
  // The first screen's top is at 900, so y becomes 900 - 50 - 600 = 250. Measuring from the taller
  // second screen's 1080 would give 430.
  EXPECT_EQ(screens.convert(Rect(100, 50, 800, 600)), Rect(100, 250, 800, 600));
  // The same sum undoes itself: 900 - 250 - 600 = 50, so one function serves both directions.
  EXPECT_EQ(screens.convert(screens.convert(Rect(100, 50, 800, 600))), Rect(100, 50, 800, 600));
}

TEST(ScreensTest, RealScreensConvertAroundTheDesktopsTop) {
  // A second screen above the first: browsers measure from the desktop's
  // top left, which is the second screen's top.
  platform::FakeWindowSystem system({
      platform::Screen{1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875)},
      platform::Screen{2, Rect(0, 900, 1440, 900), Rect(0, 900, 1440, 875)},
  });
  app::Screens screens(system, std::nullopt);
  // The upper screen starts at 900 and is 900 high, so the desktop's top is 1800. The lower screen
  // then lands at 1800 - 0 - 900 = 900, below the upper one in top-left terms.
  EXPECT_EQ(screens.top(), 1800);
  EXPECT_EQ(screens.convert(Rect(0, 0, 1440, 900)), Rect(0, 900, 1440, 900));
}

TEST(TestRecorderTest, RectanglesAreWrittenAsTruncatedWholeNumbers) {
  EXPECT_EQ(app::TestRecorder::rect(Rect(261, 25, 1179, 875)), "261,25,1179x875");
  // Cut towards zero, so -0.5 gives 0 rather than -1, and 10.9 gives 10.
  EXPECT_EQ(app::TestRecorder::rect(Rect(-0.5, 10.9, 100.7, 50.2)), "0,10,100x50");
  EXPECT_EQ(app::TestRecorder::rect(Rect(-1440, 0, 1440, 900)), "-1440,0,1440x900");
  // Infinity and 1e300 fit no integer type, and casting them would be undefined behaviour, so such
  // values are written as 0.
  EXPECT_EQ(app::TestRecorder::rect(Rect(0, 0, std::numeric_limits<double>::infinity(), 1e300)), "0,0,0x0");
  EXPECT_EQ(app::TestRecorder::hash(std::nullopt), "-");
  // The first eight hex digits of the SHA-256 of "abc"; an absent value gives a dash instead of a
  // hash.
  EXPECT_EQ(app::TestRecorder::hash(std::string("abc")), "ba7816bf");
}

}  // namespace
