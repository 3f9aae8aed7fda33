// The Library's colours: its opaque backdrop for a Space's theme, and every
// text it draws read against what lies behind it.

#include "Quorvel/Library/LibraryLook.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/Contrast.hpp"

namespace {

using app::Theme;
using ui::Color;
namespace library = app::library;

// Theme::of is given the address of a local Space that dies on return, so the Theme handed back
// must not depend on that Space any longer.
Theme themeOf(std::optional<sidebar::RGB> color, bool dark) {
  sidebar::Space space = viewsupport::space("S", "Space");
  space.color = color;
  space.dark = dark;
  return Theme::of(&space);
}

TEST(Contrast, MatchesTheKnownRatiosAndCompositesLikeThePainter) {
  // White against black is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21. A colour
  // against itself gives 1, the smallest.
  EXPECT_NEAR(ui::contrastRatio(Color::white(), Color::black()), 21, 1e-9);
  EXPECT_NEAR(ui::contrastRatio(Color::gray(0.5), Color::gray(0.5)), 1, 1e-9);
  // #767676 on white is the palest grey that passes AA.
  EXPECT_NEAR(ui::contrastRatio(Color::rgb255(118, 118, 118), Color::white()), 4.54, 0.01);
  // White at a quarter over opaque black gives 0.25 * 1 + 0.75 * 0 = 0.25 in each channel, and the
  // result is opaque because the lower colour is.
  const Color mixed = ui::over(Color::white().opacity(0.25), Color::black());
  EXPECT_NEAR(mixed.red, 0.25, 1e-9);
  EXPECT_EQ(mixed.alpha, 1);
}

TEST(LibraryLook, EveryTextReadsAtFourAndAHalfToOneOnTheBackdropOfEveryKindOfTheme) {
  const std::vector<std::pair<const char*, Theme>> themes = {
      {"no colour (the fixed light theme)", Theme::light()},
      {"white, light", themeOf(sidebar::RGB{1, 1, 1}, false)},
      {"yellow, light", themeOf(sidebar::RGB{1, 0.9, 0.1}, false)},
      {"pink, automatic", themeOf(sidebar::RGB{0.91, 0.49, 0.51}, false)},
      {"mid grey, dark", themeOf(sidebar::RGB{0.5, 0.5, 0.5}, true)},
      {"deep blue, dark", themeOf(sidebar::RGB{0.2, 0.3, 0.7}, true)},
      {"black, dark", themeOf(sidebar::RGB{0, 0, 0}, true)},
  };
  for (const auto& [name, theme] : themes) {
    const library::Backdrop backdrop = library::backdrop(theme);
    // Half of the bottom colour laid over the top one is the mean of the two, so the texts are
    // also measured midway between the stops and not just at the ends.
    const Color middle = ui::over(backdrop.bottom.opacity(0.5), backdrop.top);
    for (const auto& [where, behind] : {std::pair{"top", backdrop.top}, {"middle", middle}, {"bottom", backdrop.bottom}}) {
      // A contrast ratio only means something against an opaque colour, as a translucent one would
      // let the page behind change the result.
      EXPECT_EQ(behind.alpha, 1) << name;
      for (const library::TextOnSurfaces& text : library::textsOnSurfaces()) {
        EXPECT_GE(library::contrastOver(text, behind), library::minimumContrast)
            << name << ", " << where << ": " << text.what;
      }
    }
  }
}

TEST(LibraryLook, TheBackdropIsTheDesignsLayersDarkenedNoFurtherThanItTakesWithTheirHueKept) {
  // The design's layers by hand: the stop at 0.9 over the dark base
  // (40, 40, 40), black at 0.35 over that.
  auto designed = [](const Color& stop) {
    // The stop's own alpha is scaled by 0.9 and the dark base fills the rest. Black at 0.35 adds
    // nothing and leaves 0.65 of the sum. An opaque stop with a channel of 0.2 gives (0.2 * 0.9 +
    // 0.157 * 0.1) * 0.65, about 0.127.
    const double a = stop.alpha * 0.9;
    auto channel = [&](double c) { return (c * a + 40.0 / 255 * (1 - a)) * 0.65; };
    return Color{channel(stop.red), channel(stop.green), channel(stop.blue), 1};
  };
  const std::vector<std::pair<const char*, Theme>> themes = {
      {"the fixed light theme", Theme::light()},
      {"deep blue, dark", themeOf(sidebar::RGB{0.2, 0.3, 0.7}, true)},
  };
  for (const auto& [name, theme] : themes) {
    const Color top = designed(theme.top);
    const Color bottom = designed(theme.bottom);
    // As designed, the secondary text on a selected row does not read.
    EXPECT_LT(library::contrastOver({"", library::secondary, {library::rowSelected}}, top), library::minimumContrast)
        << name;
    const library::Backdrop b = library::backdrop(theme);
    EXPECT_LT(b.top.red, top.red) << name;
    // Darkening every channel by one factor leaves the ratios between channels unchanged, which is
    // what keeps the hue. Dividing by red works because the dark base always adds some red to the
    // designed colour.
    EXPECT_NEAR(b.top.blue / b.top.red, top.blue / top.red, 1e-9) << name;
    EXPECT_NEAR(b.top.green / b.top.red, top.green / top.red, 1e-9) << name;
    EXPECT_NEAR(b.bottom.blue / b.bottom.red, bottom.blue / bottom.red, 1e-9) << name;
    // No darker than it takes: the worst text is right at the limit.
    double worst = 21;
    for (const library::TextOnSurfaces& text : library::textsOnSurfaces()) {
      worst = std::min({worst, library::contrastOver(text, b.top), library::contrastOver(text, b.bottom),
                        library::contrastOver(text, ui::over(b.bottom.opacity(0.5), b.top))});
    }
    // The test above holds both of these themes to at least the minimum, so together the two tests
    // pin the worst text to a band 0.05 wide.
    EXPECT_LT(worst, library::minimumContrast + 0.05) << name;
  }
}

}  // namespace
