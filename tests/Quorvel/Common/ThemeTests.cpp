#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Quorvel/Common/Swatch.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"

using app::Theme;
using sidebar::RGB;
using sidebar::Space;
using ui::Color;
namespace Swatch = app::Swatch;

namespace {

void expectColor(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.red, expected.red, 1e-9) << what;
  EXPECT_NEAR(actual.green, expected.green, 1e-9) << what;
  EXPECT_NEAR(actual.blue, expected.blue, 1e-9) << what;
  EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9) << what;
}

Space spaceWith(std::optional<RGB> color, bool dark) {
  Space space;
  space.id = "S";
  space.title = "Work";
  space.profile = "Default";
  space.color = color;
  space.dark = dark;
  return space;
}

const Color kLightText = Color::rgb255(29, 29, 36);
const Color kLightMuted = Color::rgb255(145, 145, 156);

}  // namespace

TEST(Theme, NoSpaceAndASpaceWithoutColourGetTheFixedLightTheme) {
  const Space noColourButDark = spaceWith(std::nullopt, true);
  for (const Space* space : {static_cast<const Space*>(nullptr), &noColourButDark}) {
    const Theme theme = Theme::of(space);
    EXPECT_EQ(theme, Theme::light());
    EXPECT_FALSE(theme.dark);
    expectColor(theme.top, Color::rgb255(237, 237, 252), "top");
    expectColor(theme.bottom, Color::rgb255(246, 241, 249), "bottom");
    expectColor(theme.fill, Color::rgb255(227, 227, 243), "fill");
    expectColor(theme.text, kLightText, "text");
    // The design's grey, darkened just enough to read.
    EXPECT_EQ(theme.muted, Theme::light().muted);
    expectColor(theme.card, Color::white(), "card");
    expectColor(theme.hover, Color::gray(1, 0.55), "hover");
  }
}

TEST(Theme, AColouredSpaceMixesItsColourIntoThePaleBlueWithoutClamping) {
  struct Case {
    RGB color;
    Color top;
  };
  const Case cases[] = {
      {{0, 0, 0}, Color::rgb(0.38925, 0.39375, 0.45)},
      {{1, 1, 1}, Color::rgb(0.93925, 0.94375, 1.0)},
      {{0.2, 0.06, 0.35}, Color::rgb(0.49925, 0.42675, 0.6425)},
  };
  // Light themes, whose dark text reads on each: the design is kept.
  for (const Case& c : cases) {
    for (bool dark : {false}) {
      const Space space = spaceWith(c.color, dark);
      const Theme theme = Theme::of(&space);
      expectColor(theme.top, c.top, "top");
      expectColor(theme.bottom, c.top.opacity(0.94), "bottom");
      expectColor(theme.fill, Color::gray(1, 0.14), "fill");
      EXPECT_EQ(theme.dark, dark);
    }
  }
}

TEST(Theme, TheDarkFlagOfAColouredSpaceChoosesLightOrDarkMarks) {
  const Space dark = spaceWith(RGB{0.2, 0.06, 0.35}, true);
  const Theme darkTheme = Theme::of(&dark);
  expectColor(darkTheme.text, Color::white(), "text");
  expectColor(darkTheme.card, Color::gray(1, 0.3), "card");
  expectColor(darkTheme.hover, Color::gray(1, 0.09), "hover");

  const Space light = spaceWith(RGB{0.2, 0.06, 0.35}, false);
  const Theme lightTheme = Theme::of(&light);
  // Dark marks: the design's ink, or darker where it has to be.
  EXPECT_LE(lightTheme.text.red, kLightText.red);
  EXPECT_FALSE(lightTheme.dark);
  expectColor(lightTheme.card, Color::white(), "card");
  expectColor(lightTheme.hover, Color::gray(1, 0.55), "hover");
}

TEST(Swatch, BytesBecomeModelComponents) {
  const RGB c = Swatch::color(0xFF8000);
  EXPECT_DOUBLE_EQ(c.r, 1.0);
  EXPECT_DOUBLE_EQ(c.g, 128 / 255.0);
  EXPECT_DOUBLE_EQ(c.b, 0.0);
  EXPECT_EQ(Swatch::color(0x12FF8000), Swatch::color(0xFF8000));  // bits above 24 do not count
  EXPECT_EQ(Swatch::uiColor(0x3A567B), Color::rgb255(0x3A, 0x56, 0x7B));
}

TEST(Swatch, TheModeAndTheLuminanceDecideDarkness) {
  struct Case {
    Swatch::Value swatch;
    int mode;
    bool dark;
  };
  const Case cases[] = {
      {0x8487C8, Swatch::automatic, false},  // luminance about 0.555
      {0x797B98, Swatch::automatic, true},   // about 0.493
      {0x000000, Swatch::automatic, true},
      {0xFFFEFF, Swatch::automatic, false},
      {0x8487C8, Swatch::dark, true},
      {0x797B98, Swatch::dark, true},
      {0x8487C8, Swatch::light, false},
      {0x797B98, Swatch::light, false},
      {0x000000, 7, false},  // an unknown mode is never dark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Swatch::isDark(c.swatch, c.mode), c.dark) << std::hex << c.swatch << " mode " << c.mode;
  }
  EXPECT_NEAR(Swatch::luminance(Swatch::color(0x8487C8)), 0.555, 0.001);
  EXPECT_NEAR(Swatch::luminance(Swatch::color(0x797B98)), 0.493, 0.001);
}

namespace {

// A colour as a pixel holds it: cairo rounds each channel to 16 bits and the
// pixel keeps the top 8.
Color asPixel(const Color& c) {
  auto channel = [](double v) { return static_cast<double>(std::lround(v * 65535) >> 8) / 255; };
  return Color{channel(c.red), channel(c.green), channel(c.blue), 1};
}

}  // namespace

// Every text the sidebar draws in a theme's colours reads at 4.5:1 on every
// part of the window's background, whatever the Space's colour and flag, in
// the pixels on screen as well as in exact arithmetic.
TEST(Theme, EveryTextReadsAtFourAndAHalfToOneOverEveryKindOfTheme) {
  const std::vector<std::pair<const char*, std::optional<RGB>>> colours = {
      {"no colour", std::nullopt},          {"white", RGB{1, 1, 1}},
      {"yellow", RGB{1, 0.9, 0.1}},         {"mint", RGB{0.6, 0.93, 0.8}},
      {"pink", RGB{0.91, 0.49, 0.51}},      {"mid grey", RGB{0.5, 0.5, 0.5}},
      {"deep blue", RGB{0.2, 0.3, 0.7}},    {"black", RGB{0, 0, 0}},
  };
  for (const auto& [name, colour] : colours) {
    for (bool dark : {false, true}) {
      const Space space = spaceWith(colour, dark);
      const Theme theme = Theme::of(&space);
      for (const Color& backdrop : theme.backdrops()) {
        EXPECT_EQ(backdrop.alpha, 1) << name;
        for (const ui::TextOnSurfaces& text : theme.textsOnSurfaces()) {
          EXPECT_GE(ui::contrastOver(text, backdrop), ui::minimumTextContrast)
              << name << (dark ? ", dark: " : ", light: ") << text.what;
          Color behind = backdrop;
          for (auto it = text.surfaces.rbegin(); it != text.surfaces.rend(); ++it) behind = ui::over(*it, behind);
          EXPECT_GE(ui::contrastRatio(asPixel(ui::over(text.text, behind)), asPixel(behind)), ui::minimumTextContrast)
              << name << (dark ? ", dark, on screen: " : ", light, on screen: ") << text.what;
        }
      }
    }
  }
}

// The sidebar's own dark surfaces (the new-Space form, the "+" menu, the
// pickers) read as the themes do: placeholders, hints and the form's button
// before it may be pressed included.
TEST(Theme, EveryTextOnTheSidebarsOwnDarkSurfacesReadsAtFourAndAHalfToOne) {
  for (const Color& backdrop : app::sidebarlook::draftBackdrops()) {
    EXPECT_EQ(backdrop.alpha, 1);
    for (const ui::TextOnSurfaces& text : app::sidebarlook::textsOnSurfaces()) {
      EXPECT_GE(ui::contrastOver(text, backdrop), ui::minimumTextContrast) << text.what;
    }
  }
}

// Where the design reads it is kept; where it does not, its colours move no
// further than it takes, their hue kept.
TEST(Theme, ADesignThatReadsIsKeptAndOneThatDoesNotMovesTheLeastItTakes) {
  const Space deep = spaceWith(RGB{0.2, 0.06, 0.35}, true);
  expectColor(Theme::of(&deep).text, Color::white(), "white text on a deep colour");

  // The grey of the design, 2.7:1 on the fixed theme, is darkened to read.
  const Theme fixed = Theme::light();
  EXPECT_LT(fixed.muted.red, kLightMuted.red);
  EXPECT_GT(fixed.muted.red, 0.25) << "still a grey, not black";
  const ui::Color behind = ui::over(fixed.top.opacity(fixed.backgroundOpacity()), ui::Color::rgb255(236, 236, 236));
  EXPECT_LT(ui::contrastRatio(ui::over(kLightMuted, behind), behind), ui::minimumTextContrast);

  // White text on a pale colour flagged dark: the background is darkened
  // instead, its hue kept.
  const Space pale = spaceWith(RGB{1, 0.9, 0.1}, true);
  const Theme darkened = Theme::of(&pale);
  expectColor(darkened.text, Color::white(), "white text");
  EXPECT_LT(darkened.top.red, 0.55 * 1 + 0.38925);
  EXPECT_GT(darkened.top.red, darkened.top.blue) << "yellow stays yellow";
}
