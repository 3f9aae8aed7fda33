// A miniature of the sidebar's node row, to check that the layout gives the
// exact geometry rows are designed with: a 40-point row, a leading inset of
// depth × 16 + 9, an 18 × 18 favicon frame, a spacer pushing a 24 × 24 close
// button to the trailing edge, an 8-point outer margin; a long title is
// squeezed, ends 8 points before the button and is cut with "…".

#include <gtest/gtest.h>

#include <string>

#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Rect;

namespace {

const Color kCard = Color::white();
const Color kMuted = Color::rgb255(110, 110, 120);
const Color kText = Color::rgb255(29, 29, 36);

struct CloseButton {
  View body(Ctx&) const {
    return Symbol("xmark")
        .font(Font::system(11, Font::Weight::semibold))
        .foreground(kMuted)
        .frame(24, 24)
        .background(RoundedRectangle(6).fill(kText.opacity(0.1)))
        .contentShape(Shape::rectangle())
        .help("Close tab")
        .accessibilityLabel("Close tab");
  }
};

struct MiniRow {
  std::string id;
  std::string title;
  int depth = 0;
  bool hovered = true;
  bool selected = false;

  View body(Ctx&) const {
    return HStack(8, {
                         Circle().fill(Color::rgb255(66, 133, 244)).frame(16, 16).frame(18, 18).id("favicon"),
                         Text(title).font(Font::system(14)).lineLimit(1),
                         Spacer(0),
                         If(hovered, CloseButton{}),
                     })
        .padding(EdgeInsets{0, depth * 16.0 + 9, 0, 7})
        .frame({.height = 40})
        .contentShape(Shape::rectangle())
        .background(If(selected, RoundedRectangle(10).fill(kCard).shadow(Color::black().opacity(0.08), 2, 0, 1)))
        .padding(Edges::horizontal, 8)
        .id(id);
  }
};

// The row in a 257-point column, as the sidebar shows it.
View column(const MiniRow& row) { return VStack(1, {row, Spacer()}).foreground(kText); }

const std::string kShort = "Short";
const std::string kLong = "A title far longer than the room a sidebar row has for it";

std::string pngPath(const std::string& name) { return std::string(QUORVEL_BINARY_DIR) + "/" + name; }

}  // namespace

TEST(RowMiniature, ShortTitleKeepsItsWidthAndTheSpacerPushesTheButton) {
  TestHost host(column({"tab1", kShort}), {257, 100});
  EXPECT_EQ(host.frameOfId("tab1"), Rect(0, 0, 257, 40));
  EXPECT_EQ(host.frameOfId("favicon"), Rect(17, 11, 18, 18));
  EXPECT_EQ(host.frameOfText(kShort), Rect(43, 11, 35, 18));  // 5 characters of 7
  EXPECT_EQ(host.findLabel("Close tab")->frame(), Rect(218, 8, 24, 24));
}

TEST(RowMiniature, LongTitleIsSqueezedAndEndsOneSpacingBeforeTheButton) {
  FixedTextEngine engine;
  TestHost host(column({"tab1", kLong}), {257, 100}, {.text = &engine});
  const Rect title = host.frameOfText(kLong);
  const Rect button = host.findLabel("Close tab")->frame();
  EXPECT_EQ(title, Rect(43, 11, 167, 18));
  EXPECT_EQ(button.minX() - title.maxX(), 8);
  EXPECT_EQ(button, Rect(218, 8, 24, 24));
  const auto lines = engine.lines({kLong, Font::system(14), title.width(), 1});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].back(), U'\u2026');
}

TEST(RowMiniature, DepthInsetsTheFaviconBySixteenPointsALevel) {
  for (int depth : {0, 1, 2}) {
    TestHost host(column({"tab", kShort, depth}), {257, 100});
    // The row's leading edge is at 8 (the margin); the favicon stands depth × 16 + 9 further in.
    EXPECT_EQ(host.frameOfId("favicon").minX(), 8 + depth * 16 + 9) << depth;
  }
}

TEST(RowMiniature, WithoutHoverThereIsNoButtonAndTheTitleMayRunToTheTrailingInset) {
  TestHost host(column({"tab1", kLong, 0, false}), {257, 100});
  EXPECT_EQ(host.findLabel("Close tab"), nullptr);
  EXPECT_EQ(host.frameOfText(kLong), Rect(43, 11, 242 - 43, 18));
}

TEST(RowMiniature, WithPangoTheGeometryHoldsAndTheLongTitleIsCut) {
  PangoTextEngine engine;
  for (const auto& [title, file] : {std::pair{kShort, "row-short.png"}, std::pair{kLong, "row-long.png"}}) {
    TestHost host(column({"tab1", title, 0, true, true}), {257, 48}, {.text = &engine});
    const Rect text = host.frameOfText(title);
    const Rect button = host.findLabel("Close tab")->frame();
    EXPECT_EQ(text.minX(), 43);
    EXPECT_EQ(button, Rect(218, 8, 24, 24));
    EXPECT_NEAR(text.midY(), 20, 0.5);
    if (title == kLong) {
      EXPECT_EQ(button.minX() - text.maxX(), 8);
      EXPECT_TRUE(engine.measure({title, Font::system(14), text.width(), 1}).truncated);
    } else {
      EXPECT_LT(text.width(), 60);
    }
    EXPECT_TRUE(host.writePng(pngPath(file), Color::rgb255(236, 238, 244)).ok());
  }
}
