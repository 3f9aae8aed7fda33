/*
 * Checks how a position in the colour field becomes a colour: x chooses the hue, y runs from pale
 * to dark, and pick clamps a pointer to the field before looking up its colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorvel/ColorField.hpp"

using app::ColorField;

TEST(ColorFieldHex, GivesPlainHuesInTheMiddleAndMixesTowardsWhiteAndBlack) {
  struct Case {
    double x, y;
    app::Swatch::Value hex;
  };
  const Case cases[] = {
      {0, 0.5, 0xF23030},     {1.0 / 3, 0.5, 0x30F230}, {2.0 / 3, 0.5, 0x3030F2},
      {0, 0, 0xFEEAEA},       {0, 1, 0x240707},         {1, 0.5, 0xF23030},
      {0.5, 0.5, 0x30F2F2},   {1, 0, 0xFEEAEA},         {0.25, 1, 0x162407},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorField::hex(c.x, c.y), c.hex) << std::hex << c.x << "," << c.y;
  }
}

TEST(ColorFieldHex, EveryHueRunsFromRedBackToRed) {
  const auto& hues = ColorField::hues();
  EXPECT_EQ(hues.front(), hues.back());
  // These parts match the red of the middle row: 0.95 * 255 = 242.25 gives F2, and 0.19 * 255 =
  // 48.45 gives 30.
  EXPECT_NEAR(hues.front().red, 0.95, 1e-12);
  EXPECT_NEAR(hues.front().green, 0.19, 1e-12);
  EXPECT_NEAR(hues[4].green, 0.95, 1e-12);  // hue 1/3: green
}

TEST(ColorFieldPick, ClampsThePointerToTheFieldAndTreatsNotANumberAsZero) {
  const base::Size field{340, 220};
  struct Case {
    base::Point pointer;
    base::Point dot;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{170, 110}, {170, 110}},
      {{900, 110}, {340, 110}},  // far past the right edge: on the edge, hue 1
      {{-30, -5}, {0, 0}},
      {{50, 500}, {50, 220}},
      {{nan, nan}, {0, 0}},
  };
  for (const Case& c : cases) {
    const ColorField::Pick pick = ColorField::pick(c.pointer, field);
    EXPECT_EQ(pick.dot, c.dot);
    // The colour must come from the clamped dot, not the raw pointer, so that both agree: x 900
    // becomes 340, and 340 / 340 is hue 1.
    EXPECT_EQ(pick.swatch, ColorField::hex(c.dot.x / field.width, c.dot.y / field.height));
    EXPECT_LE(pick.swatch, 0xFFFFFFu);
  }
  EXPECT_EQ(ColorField::pick({900, 110}, field).swatch, ColorField::hex(1, 0.5));
}
