/*
 * Checks the colour field from its arithmetic up to its pixels: hex() turns a position from 0 to 1
 * into a colour, pick() clamps a pointer and calls on the same mapping, and the view binds the
 * result. The later tests take hex() as their measure, so the literal values in the first test are
 * what anchors the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorvel/Sidebar/ColorField.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::ColorField;

TEST(ColorFieldHex, GivesPlainHuesInTheMiddleAndMixesTowardsWhiteAndBlack) {
  struct Case {
    double x, y;
    app::Swatch::Value hex;
  };
  // A plain channel is 0.95 or 0.19: × 255 gives 242 (F2) and 48 (30). At the top 90 % of the way
  // to white makes 0.19 into 0.919, or EA. At the bottom 15 % is left, so F2 becomes 24. Hue 0.25
  // has red halfway, 0.57, which ends as 16.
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
  // Exact equality, so the left and right edges give the same colour.
  EXPECT_EQ(hues.front(), hues.back());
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
  // Each pointer is held within 0 to 340 across and 0 to 220 down, on each axis by itself: {50,
  // 500} keeps its 50 and becomes {50, 220}.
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
    // The colour comes from the clamped dot, not the raw pointer: {50, 500} gives hex(50 / 340,
    // 1).
    EXPECT_EQ(pick.swatch, ColorField::hex(c.dot.x / field.width, c.dot.y / field.height));
    EXPECT_LE(pick.swatch, 0xFFFFFFu);
  }
  EXPECT_EQ(ColorField::pick({900, 110}, field).swatch, ColorField::hex(1, 0.5));
}

// --- The field as a view ---

namespace {

// The field at the size the theme picker gives it, bound to a test's value.
struct FieldFixture {
  // Empty until the first pick. Declared before the host, whose binding reads and writes it
  // through `this`.
  std::optional<app::Swatch::Value> chosen;
  ui::TestHost host{ui::View(ColorField{ui::Binding<std::optional<app::Swatch::Value>>(
                                            [this] { return chosen; },
                                            [this](std::optional<app::Swatch::Value> v) { chosen = v; })})
                        .frame(340, 220),
                    {340, 220}};
  // Differs from the field's colours, so a cut corner can be told from the field.
  const ui::Color background = ui::Color::rgb255(38, 37, 46);

  ui::Color pixel(base::Point p) {
    // Renders anew on each call, so it shows the state after the latest click or drag.
    ui::Bitmap image = host.render(background);
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  bool hasKnob() {
    // The knob is recognised by its 22 × 22 frame; a change to its size must be made here too.
    return !host.findAll([](const ui::Node& n) { return n.frame().size == base::Size{22, 22}; }).empty();
  }
};

}  // namespace

TEST(ColorFieldView, APlainClickPicksTheColourUnderThePointerAndShowsTheKnob) {
  FieldFixture f;
  EXPECT_FALSE(f.hasKnob());  // no knob until the first press
  f.host.click({85, 110});
  ASSERT_TRUE(f.chosen);
  // 85 / 340 = 0.25 and 110 / 220 = 0.5.
  EXPECT_EQ(*f.chosen, ColorField::hex(0.25, 0.5));
  EXPECT_TRUE(f.hasKnob());
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("color-field.png"), f.background).ok());
  // The knob: filled with the chosen colour, a white ring inside its edge.
  EXPECT_COLOR_NEAR(f.pixel({85, 110}), app::Swatch::uiColor(*f.chosen), "knob centre");
  // The knob's radius is 11, so 10 points left of its centre is just inside the edge, where the
  // ring runs.
  EXPECT_COLOR_NEAR(f.pixel({85 - 10, 110}), ui::Color::white(), "knob ring");
}

TEST(ColorFieldView, DraggingPastTheRightEdgeLeavesTheKnobOnTheEdgeAtHueOne) {
  FieldFixture f;
  f.host.drag({170, 110}, {900, 110}, 6);
  ASSERT_TRUE(f.chosen);
  EXPECT_EQ(*f.chosen, ColorField::hex(1, 0.5));
  const auto knobs = f.host.findAll([](const ui::Node& n) { return n.frame().size == base::Size{22, 22}; });
  ASSERT_FALSE(knobs.empty());
  // Centred on the edge itself, so half of the knob reaches past the field.
  EXPECT_EQ(knobs.back()->frame().center(), (base::Point{340, 110}));
  // A drag up and out of the top picks the top edge: 90 % of the way to white.
  f.host.drag({100, 100}, {100, -80}, 3);
  EXPECT_EQ(*f.chosen, ColorField::hex(100.0 / 340, 0));
}

TEST(ColorFieldView, DrawsHuesAcrossWhiteAboveAndBlackBelow) {
  FieldFixture f;
  ui::Bitmap image = f.host.render(f.background);
  // A pixel's colour is taken at its centre, hence the half: pixel 20 stands for 20.5 / 340.
  auto expected = [](double x, double y) { return app::Swatch::uiColor(ColorField::hex((x + 0.5) / 340, (y + 0.5) / 220)); };
  for (const base::Point p : {base::Point{20, 110}, base::Point{170, 110}, base::Point{300, 60}, base::Point{250, 190}}) {
    EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), expected(p.x, p.y), "field");
  }
  EXPECT_COLOR_NEAR(image.pixel(0, 0), f.background, "rounded corner");
}
