// The layout algorithms as pure calculations over children that answer
// proposals in known ways.

#include "UI/Layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace ui;
using base::Rect;
using base::Size;

namespace {

// The same size whatever it is offered.
struct Fixed final : Measurable {
  Size size;
  explicit Fixed(double w, double h) : size{w, h} {}
  Size sizeThatFits(const Proposal&) override { return size; }
};

// Takes what it is offered within bounds; its ideal when nothing is offered.
struct Flexible final : Measurable {
  // The minimum must stay at or below the maximum, because std::clamp has undefined behaviour
  // otherwise. With the defaults an offer of 80 gives 80, and no offer gives 10.
  double minimum = 0, ideal = 10, maximum = infinity, height = 10;
  double priority = 0;
  Size sizeThatFits(const Proposal& p) override {
    const double w = p.width ? std::clamp(*p.width, minimum, maximum) : ideal;
    // An offered height is taken whole and not clamped; the height field counts when none is
    // offered. That is why a row offered 40 comes out 40 tall once it holds one of these.
    return Size{w, p.height.value_or(height)};
  }
  double layoutPriority() const override { return priority; }
};

// Like one line of text: its natural width, or less when offered less.
struct Line final : Measurable {
  double natural, height = 18, priority = 0;
  explicit Line(double natural, double priority = 0) : natural(natural), priority(priority) {}
  // A negative offer counts as zero, so the answer never drops below zero for a natural width that
  // isn't negative. The height stays the same however narrow the line gets.
  Size sizeThatFits(const Proposal& p) override {
    return Size{p.width ? std::min(natural, std::max(0.0, *p.width)) : natural, height};
  }
  double layoutPriority() const override { return priority; }
};

// Has no extent across the stack, so it cannot make a row taller. Along the row it takes the offer
// but never less than minLength, which is also its answer when nothing is offered.
struct SpacerLike final : Measurable {
  double minLength = 0;
  Size sizeThatFits(const Proposal& p) override { return Size{std::max(minLength, p.width.value_or(minLength)), 0}; }
  bool isSpacer() const override { return true; }
};

// Offers a height of 40 in every test that uses it; a width of nullopt stands for no offer along
// the row. The children are borrowed pointers and must outlive the call.
LayoutResult hstack(std::optional<double> width, double spacing, std::vector<Measurable*> children,
                    Alignment alignment = Alignment::center()) {
  return stackLayout(Axis::horizontal, Proposal{width, 40}, spacing, alignment, children);
}

}  // namespace

TEST(StackLayout, PlacesChildrenOneAfterAnotherWithSpacingBetween) {
  Fixed a(10, 10), b(20, 20), c(30, 30);
  // The width is 10 + 8 + 20 + 8 + 30 = 76, not the 100 offered, since nothing here can grow. The
  // tallest child sets the height of 30, so the first one sits at (30 - 10) / 2 = 10.
  EXPECT_EQ(hstack(100, 8, {&a, &b, &c}),
            (LayoutResult{{76, 30}, {Rect(0, 10, 10, 10), Rect(18, 5, 20, 20), Rect(46, 0, 30, 30)}}));
}

TEST(StackLayout, SharesRoomAmongChildrenByFlexibility) {
  struct Case {
    const char* name;
    std::vector<Measurable*> children;
    double width;
    std::vector<double> widths;
  };
  Fixed icon(20, 10), button(24, 24);
  SpacerLike spacer;
  Line shortTitle(40), longTitle(300), otherLong(300), important(300, 1);
  Flexible any1, any2, capped;
  capped.maximum = 10;

  // A spacer and the gaps around it cost one spacing, not two. In the first case 200 - 20 - 40 -
  // 24 leaves 116, and two spacings of 8 leave the spacer 100. Two flexible children beside the
  // icon share 100 - 20 - 16 = 64 as 32 each. Children that need less than an equal share give the
  // rest away: the capped one keeps 10 of 92 and the other gets 82. With priorities, the important
  // line takes all 100 before the other is served.
  const Case cases[] = {
      {"a spacer takes what is left", {&icon, &shortTitle, &spacer, &button}, 200, {20, 40, 100, 24}},
      {"a long title leaves the spacer nothing", {&icon, &longTitle, &spacer, &button}, 200, {20, 140, 0, 24}},
      {"flexible children share equally", {&icon, &any1, &any2}, 100, {20, 32, 32}},
      {"a capped child takes its cap, the other the rest", {&capped, &any1}, 100, {10, 82}},
      {"two long lines share equally", {&longTitle, &otherLong}, 108, {50, 50}},
      {"a short line keeps its width beside a long one", {&shortTitle, &longTitle}, 108, {40, 60}},
      {"a higher priority is served first", {&otherLong, &important}, 108, {0, 100}},
  };
  // The same child objects serve several cases, which works because answering a proposal changes
  // nothing in them.
  for (const Case& c : cases) {
    const LayoutResult r = hstack(c.width, 8, c.children);
    std::vector<double> widths;
    for (const Rect& f : r.frames) widths.push_back(f.width());
    EXPECT_EQ(widths, c.widths) << c.name << ": " << r;
  }
}

TEST(StackLayout, ASqueezedSpacerLeavesOneSpacingBetweenItsNeighbours) {
  Fixed icon(18, 18), button(24, 24);
  Line title(500);
  SpacerLike spacer;
  const LayoutResult r = hstack(225, 8, {&icon, &title, &spacer, &button});
  // The title gets 225 - 18 - 24 - 2 * 8 = 167 and starts at 18 + 8 = 26. It ends at 193 and the
  // button starts at 201, so the empty spacer between them adds no second gap.
  EXPECT_EQ(r.frames[1], Rect(26, 3, 167, 18));
  EXPECT_EQ(r.frames[3].minX() - r.frames[1].maxX(), 8);
  EXPECT_EQ(r.size, Size(225, 24));
}

TEST(StackLayout, SpacersAtTheEdgesAddNoSpacing) {
  SpacerLike lead, trail;
  Fixed a(10, 10);
  // With no spacing charged at the edges, 50 - 10 = 40 is split into 20 for each spacer. Their y
  // of 5 is a zero height centred in a row 10 tall.
  const LayoutResult r = hstack(50, 8, {&lead, &a, &trail});
  EXPECT_EQ(r.frames, (std::vector<Rect>{Rect(0, 5, 20, 0), Rect(20, 0, 10, 10), Rect(30, 5, 20, 0)}));
}

TEST(StackLayout, WithoutALengthEveryChildTakesItsIdealSize) {
  Fixed a(10, 10);
  Flexible b;  // ideal 10
  Line c(30);
  SpacerLike s;
  s.minLength = 5;
  // The length is 10 + 2 + 10 + 5 + 2 + 30 = 59: the spacer contributes its minimum of 5, and the
  // gap it sits in counts once. The line therefore starts at 59 - 30 = 29, and (40 - 18) / 2 puts
  // it at y 11.
  const LayoutResult r = hstack(std::nullopt, 2, {&a, &b, &s, &c});
  EXPECT_EQ(r.size, Size(59, 40));  // the flexible child takes the height offered
  EXPECT_EQ(r.frames[3], Rect(29, 11, 30, 18));
}

TEST(StackLayout, AlignsChildrenAcrossTheAxis) {
  struct Case {
    Axis axis;
    Alignment alignment;
    Rect small;
  };
  const Case cases[] = {
      {Axis::horizontal, Alignment::top(), Rect(0, 0, 10, 10)},
      {Axis::horizontal, Alignment::center(), Rect(0, 15, 10, 10)},
      {Axis::horizontal, Alignment::bottom(), Rect(0, 30, 10, 10)},
      {Axis::vertical, Alignment::leading(), Rect(0, 0, 10, 10)},
      {Axis::vertical, Alignment::center(), Rect(15, 0, 10, 10)},
      {Axis::vertical, Alignment::trailing(), Rect(30, 0, 10, 10)},
  };
  // The larger child sets the extent across the axis to 40, not the 100 offered, so centring gives
  // (40 - 10) / 2 = 15 and the far edge gives 30.
  for (const Case& c : cases) {
    Fixed small(10, 10), big(40, 40);
    std::vector<Measurable*> children{&small, &big};
    const LayoutResult r = stackLayout(c.axis, Proposal{100, 100}, 0, c.alignment, children);
    EXPECT_EQ(r.frames[0], c.small) << r;
  }
}

TEST(StackLayout, CentresOnWholePoints) {
  Fixed small(10, 17), big(10, 40);
  EXPECT_EQ(hstack(100, 0, {&small, &big}).frames[0].y(), 12);  // 11.5 rounds up
}

TEST(StackLayout, AVerticalStackIsTheSameAlgorithmAcross) {
  Fixed a(10, 10);
  Flexible grow;
  grow.height = 10;
  // Swaps width and height on the way in and on the way out, so the inner child's flexible width
  // acts as a flexible height. It holds a reference, so the inner child must outlive it.
  struct Vertical final : Measurable {
    Measurable& inner;
    explicit Vertical(Measurable& m) : inner(m) {}
    Size sizeThatFits(const Proposal& p) override {
      const Size s = inner.sizeThatFits(Proposal{p.height, p.width});
      return Size{s.height, s.width};
    }
  } tall(grow);
  std::vector<Measurable*> children{&a, &tall};
  const LayoutResult r = stackLayout(Axis::vertical, Proposal{50, 100}, 8, Alignment::center(), children);
  // The height left is 100 - 10 - 8 = 82, starting at 10 + 8 = 18. The child takes the full 50
  // offered across, so its x is 0.
  EXPECT_EQ(r.frames[1], Rect(0, 18, 50, 82));
}

TEST(FrameLayout, FixedAndFlexibleFrames) {
  struct Case {
    const char* name;
    Frame frame;
    Proposal proposal;
    Size expected;
    Rect child;
  };
  const Case cases[] = {
      {"fixed square centres its child", {.width = 18, .height = 18}, {100, 100}, {18, 18}, {4, 4, 10, 10}},
      {"a fixed width leaves the height to the child", {.width = 30}, {100, 100}, {30, 10}, {10, 0, 10, 10}},
      {"an infinite maximum takes the whole offer",
       {.maxWidth = infinity, .alignment = Alignment::leading()}, {241, 50}, {241, 10}, {0, 0, 10, 10}},
      {"an infinite maximum without an offer hugs the child", {.maxWidth = infinity}, {}, {10, 10}, {0, 0, 10, 10}},
      {"a minimum height is never undercut", {.minHeight = 35}, {200, 20}, {10, 35}, {0, 13, 10, 10}},
      {"an ideal width answers an unspecified offer", {.idealWidth = 60}, {}, {60, 10}, {25, 0, 10, 10}},
      {"a maximum below the child lets it overflow", {.maxWidth = 4}, {100, 100}, {4, 10}, {-3, 0, 10, 10}},
      {"alignment to the bottom trailing corner",
       {.width = 40, .height = 40, .alignment = Alignment::bottomTrailing()}, {}, {40, 40}, {30, 30, 10, 10}},
  };
  // The child is 10 by 10 whatever the frame offers, so its rectangle shows the alignment alone. A
  // minimum height of 35 puts it at 12.5, rounded to 13; a maximum width of 4 puts it at (4 - 10)
  // / 2 = -3, outside the frame on both sides.
  for (const Case& c : cases) {
    Fixed child(10, 10);
    EXPECT_EQ(frameLayout(c.frame, c.proposal, child), (LayoutResult{c.expected, {c.child}})) << c.name;
  }
}

TEST(FrameLayout, FlexibleFramesClampWhatTheyOfferTheChild) {
  struct Case {
    Frame frame;
    Proposal proposal;
    double childWidth;
  };
  const Case cases[] = {
      {{.minWidth = 10}, {5, 10}, 10},
      {{.maxWidth = 50}, {80, 10}, 50},
      {{.minWidth = 10, .maxWidth = infinity}, {80, 10}, 80},
      {{.idealWidth = 33}, {}, 33},
  };
  for (const Case& c : cases) {
    Flexible child;
    // An ideal of 1 tells the cases apart: if the frame passed on a missing width instead of its
    // own ideal of 33, the child would answer 1.
    child.ideal = 1;
    const LayoutResult r = frameLayout(c.frame, c.proposal, child);
    EXPECT_EQ(r.frames[0].width(), c.childWidth) << r;
  }
}

TEST(PaddingLayout, InsetsEachEdgeAndShrinksTheOffer) {
  struct Case {
    EdgeInsets insets;
    Proposal proposal;
    LayoutResult expected;
  };
  // The insets run top, leading, bottom, trailing: {1, 2, 3, 4} puts the child at (2, 1) and
  // leaves 100 - 2 - 4 = 94 by 100 - 1 - 3 = 96. When the insets exceed the offer, as 5 + 5
  // against 6, the child is offered zero and the result is 10, larger than the offer.
  const Case cases[] = {
      {{1, 2, 3, 4}, {100, 100}, {{100, 100}, {Rect(2, 1, 94, 96)}}},
      {insets(Edges::horizontal, 8), {257, 40}, {{257, 40}, {Rect(8, 0, 241, 40)}}},
      {insets(Edges::leading, 9), {}, {{19, 10}, {Rect(9, 0, 10, 10)}}},
      {{5, 5, 5, 5}, {6, 6}, {{10, 10}, {Rect(5, 5, 0, 0)}}},
  };
  for (const Case& c : cases) {
    // Returns the offer unclamped, so its frame shows exactly what the padding passed on, and a
    // negative offer would appear as a negative size.
    struct Greedy final : Measurable {
      Size sizeThatFits(const Proposal& p) override { return Size{p.width.value_or(10), p.height.value_or(10)}; }
    } greedy;
    EXPECT_EQ(paddingLayout(c.insets, c.proposal, greedy), c.expected);
  }
}

TEST(ZStackLayout, IsAsLargeAsItsLargestChildAndAlignsTheRest) {
  Fixed a(10, 30), b(40, 20);
  std::vector<Measurable*> children{&a, &b};
  // The width comes from one child and the height from the other. The narrow child is moved to 40
  // - 10 = 30 to meet the trailing edge.
  EXPECT_EQ(zstackLayout(Proposal{100, 100}, Alignment::topTrailing(), children),
            (LayoutResult{{40, 30}, {Rect(30, 0, 10, 30), Rect(0, 0, 40, 20)}}));
}

TEST(GridLayout, FlexibleColumnsShareTheWidthAndRowsFollow) {
  std::vector<Fixed> tiles(5, Fixed(30, 47));
  std::vector<Measurable*> children;
  // The pointers are taken once the vector has its final size; adding tiles afterwards could move
  // them and leave the pointers dangling.
  for (Fixed& t : tiles) children.push_back(&t);
  const std::vector<GridItem> columns(4, GridItem::flexible(10));
  const LayoutResult r = gridLayout(columns, 8, 8, Alignment::center(), Proposal{241, std::nullopt}, children);
  EXPECT_EQ(r.size, Size(241, 102));
  // Columns are (241 - 24) / 4 = 54.25 wide, 62.25 apart; tiles centred in them.
  EXPECT_EQ(r.frames[1], Rect(62.25 + 12, 0, 30, 47));
  // The fifth tile wraps to a second row at 47 + 8 = 55. Centring gives (54.25 - 30) / 2 = 12.125,
  // rounded to 12, while the column's own origin keeps its fraction.
  EXPECT_EQ(r.frames[4], Rect(12, 55, 30, 47));
}

TEST(GridLayout, FixedColumnsKeepTheirWidth) {
  Fixed a(10, 10), b(10, 10);
  std::vector<Measurable*> children{&a, &b};
  const std::vector<GridItem> columns{GridItem::fixed(20), GridItem::flexible(10, 40)};
  const LayoutResult r = gridLayout(columns, 0, 0, Alignment::leading(), Proposal{100, std::nullopt}, children);
  // The flexible column stops at its maximum of 40 although 80 is left, so the grid is 20 + 40 =
  // 60 wide and not the 100 offered.
  EXPECT_EQ(r.size, Size(60, 10));
  EXPECT_EQ(r.frames[1], Rect(20, 0, 10, 10));
}
