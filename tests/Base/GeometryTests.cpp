/*
 * Pins down the edge rules of Rect: containment is half-open, rectangles that merely touch do not
 * intersect, and an empty one adds nothing to a union.
 */
#include "Base/Geometry.hpp"

#include <gtest/gtest.h>

using base::Point;
using base::Rect;

TEST(Geometry, ContainsIsHalfOpenOnTheFarEdges) {
  Rect r{0, 0, 10, 20};
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_TRUE(r.contains(Point{9.99, 19.99}));
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_FALSE(r.contains(Point{5, 20}));
  EXPECT_FALSE(r.contains(Point{-0.01, 5}));
}

TEST(Geometry, IntersectionOfDisjointOrTouchingRectanglesIsEmpty) {
  struct Case {
    Rect a, b, expected;
  };
  // The numbers are x, y, width and height. In the first case the overlap runs from 5 to 10 on
  // both axes, hence a width and height of 5.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {}},    // touching edge
      {{0, 0, 10, 10}, {20, 20, 1, 1}, {}},     // apart
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
      {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},  // below and left of the origin
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(c.a.intersects(c.b), !c.expected.isEmpty());
  }
}

TEST(Geometry, UnionIgnoresAnEmptySide) {
  EXPECT_EQ(Rect(0, 0, 1, 1).united(Rect(4, 5, 1, 1)), Rect(0, 0, 5, 6));
  // If the empty rectangle counted as a point at the origin, this would be (0, 0, 5, 6).
  EXPECT_EQ(Rect().united(Rect(4, 5, 1, 1)), Rect(4, 5, 1, 1));
}
