/*
 * Checks how the fixed-width text engine shortens text that doesn't fit its box. Each test builds
 * a request and compares the lines the engine returns with the expected ones, and most also check
 * the metrics measured from the same request, so the two calls must agree on the cut.
 */
#include "UI/FixedTextEngine.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace ui;

namespace {

// At 10 pixels every character is 5 pixels wide: 60 pixels hold 12.
TextRequest oneLine(std::string_view text, double width, Truncation mode) {
  return TextRequest{text, Font::system(10), width, 1, mode};
}

}  // namespace

TEST(FixedTextEngine, CutsOneLineInTheMiddleKeepingItsStartAndEnd) {
  FixedTextEngine engine;
  const TextRequest request = oneLine("quarterly-planning-notes.pdf", 60, Truncation::middle);
  const auto shown = engine.lines(request);
  // Stops the test here if the count is wrong, since the next check indexes the first line.
  ASSERT_EQ(shown.size(), 1u);
  // Of the 12 places the ellipsis takes one; the odd 11 left split as 6 at the start and 5 at the
  // end.
  EXPECT_EQ(shown[0], U"quarte\u2026s.pdf");
  const TextMetrics m = engine.measure(request);
  EXPECT_TRUE(m.truncated);
  EXPECT_LE(m.size.width, 60);
  EXPECT_EQ(m.lines, 1);
  // The tail mode, as before, keeps only the start.
  EXPECT_EQ(engine.lines(oneLine("quarterly-planning-notes.pdf", 60, Truncation::tail))[0], U"quarterly-p\u2026");
}

TEST(FixedTextEngine, LeavesTextThatFitsUntouchedInEitherMode) {
  FixedTextEngine engine;
  for (const Truncation mode : {Truncation::tail, Truncation::middle}) {
    const TextRequest request = oneLine("notes.pdf", 60, mode);
    EXPECT_EQ(engine.lines(request), std::vector<std::u32string>{U"notes.pdf"});
    EXPECT_FALSE(engine.measure(request).truncated);
    // Text that fits exactly, and text that happens to hold "…", is not cut.
    EXPECT_EQ(engine.lines(oneLine("abcdef\u2026ghijk", 60, mode))[0], U"abcdef\u2026ghijk");
    EXPECT_FALSE(engine.measure(oneLine("abcdef\u2026ghijk", 60, mode)).truncated);
  }
}

TEST(FixedTextEngine, CutsAMultiByteNameBetweenCharacters) {
  FixedTextEngine engine;
  // Two-, three- and four-byte characters: the cut falls between whole ones.
  const std::string name = "\u00e9t\u00e9-\u65e5\u672c\u8a9e-\U0001F680\U0001F680-r\u00e9sum\u00e9";
  const TextRequest request = oneLine(name, 50, Truncation::middle);
  const auto shown = engine.lines(request);
  ASSERT_EQ(shown.size(), 1u);
  // 50 pixels hold 10 characters: 5, the ellipsis, then 4, which fill the width exactly.
  EXPECT_EQ(shown[0], U"\u00e9t\u00e9-\u65e5\u2026sum\u00e9");
  EXPECT_EQ(engine.measure(request).size.width, 50);
}

TEST(FixedTextEngine, CutsTextOverSeveralLinesAtTheTailWhateverTheMode) {
  FixedTextEngine engine;
  const TextRequest request{"one two three four five six", Font::system(10), 40.0, 2, Truncation::middle};
  // 40 pixels hold 8 characters. "three four" needs 10, so the second line breaks after "three"
  // and takes the ellipsis there, without part of "four".
  EXPECT_EQ(engine.lines(request), (std::vector<std::u32string>{U"one two", U"three\u2026"}));
  EXPECT_TRUE(engine.measure(request).truncated);
}
