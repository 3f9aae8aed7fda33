/*
 * Clicks through the theme picker in a headless host and checks both the values it writes and the
 * pixels it paints. In the picker tests, a small presenter holds the swatch and mode as view state
 * and hands the same handles out to the fixture, so a click changes what the test reads. The
 * editor tests instead look at the Space in the sidebar state: a mode only reaches it together
 * with a swatch. Controls are found by accessibility label, so they must be on the swatch page
 * currently shown.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Quorvel/Sidebar/ColorField.hpp"
#include "Quorvel/Sidebar/SpaceThemeEditor.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::SpaceThemeEditor;
using app::ThemePicker;
using ui::Color;
namespace Swatch = app::Swatch;

namespace {

// A presenter that owns the picker's two values, as the new-Space form does.
struct Presenter {
  // Points at the fixture's handle, which body() overwrites on each build; the handle must outlive
  // the host.
  ui::State<std::optional<Swatch::Value>>* swatch;
  ui::State<int>* mode;
  ui::View body(ui::Ctx& ctx) const {
    *swatch = ctx.state<std::optional<Swatch::Value>>("swatch");
    *mode = ctx.state<int>("mode", 0);
    return ThemePicker{*swatch, *mode};
  }
};

struct Fixture {
  explicit Fixture(ui::TextEngine* text = nullptr)
      : host(Presenter{&swatch, &mode}, {ThemePicker::width, 400}, {.text = text}) {
    // The result is dropped: the call is there to have the tree built, so that body() has filled
    // both handles before a test reads them.
    host.root();
  }
  // Declared before the host, whose presenter holds their addresses, so they are built first and
  // destroyed last.
  ui::State<std::optional<Swatch::Value>> swatch;
  ui::State<int> mode;
  ui::TestHost host;

  Color pixel(base::Point p) {
    // Renders anew on each call, so a colour read after a click shows the state after it.
    ui::Bitmap image = host.render(ThemePicker::popoverBackground);
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  base::Point centreOf(const std::string& label) { return host.frameOfLabel(label).center(); }
};

}  // namespace

TEST(ThemePicker, AClickedSwatchIsChosenAndRingedAlone) {
  Fixture f;
  f.host.click(f.centreOf("Swatch E87E81"));
  EXPECT_EQ(f.swatch.get(), 0xE87E81u);
  const base::Rect chosen = f.host.frameOfLabel("Swatch E87E81");
  const base::Rect other = f.host.frameOfLabel("Swatch F39E74");
  EXPECT_EQ(chosen.size, (base::Size{24, 24}));
  EXPECT_COLOR_NEAR(f.pixel(chosen.center()), Swatch::uiColor(0xE87E81), "swatch centre");
  // The ring is drawn within the 24 points, so one point in from the left edge hits it while the
  // centre keeps the swatch's colour.
  EXPECT_COLOR_NEAR(f.pixel({chosen.minX() + 1, chosen.midY()}), Color::white(), "ring inside the edge");
  EXPECT_COLOR_NEAR(f.pixel({other.minX() + 1, other.midY()}), Swatch::uiColor(0xF39E74), "no ring on another");
}

TEST(ThemePicker, APickInTheFieldReplacesTheSwatchAndTakesTheRingAway) {
  Fixture f;
  f.host.click(f.centreOf("Swatch E87E81"));
  const base::Rect field = f.host.frameOfLabel("Theme colour");
  // In the 340 by 220 field this is a quarter across (85 / 340) and about 0.18 down (40 / 220).
  f.host.click({field.minX() + 85, field.minY() + 40});
  ASSERT_TRUE(f.swatch.get());
  EXPECT_EQ(*f.swatch.get(), app::ColorField::hex(85.0 / 340, 40.0 / 220));
  const base::Rect was = f.host.frameOfLabel("Swatch E87E81");
  EXPECT_COLOR_NEAR(f.pixel({was.minX() + 1, was.midY()}), Swatch::uiColor(0xE87E81), "no ring any more");
}

TEST(ThemePicker, TheArrowsCycleThroughTheFivePages) {
  Fixture f;
  EXPECT_NE(f.host.findText("Brand"), nullptr);
  // Going back from the first page wraps to the last, and the next click forward wraps to the
  // first again.
  f.host.click(f.centreOf("Previous swatches"));
  EXPECT_NE(f.host.findText("Greyscale"), nullptr);
  EXPECT_NE(f.host.findLabel("Swatch 000000"), nullptr);
  f.host.click(f.centreOf("Next swatches"));
  EXPECT_NE(f.host.findText("Brand"), nullptr);
  EXPECT_NE(f.host.findLabel("Swatch F3EEEA"), nullptr);
  // Two pages in a row are titled "Brand", so the first click forward still finds that title; four
  // clicks reach the fifth page.
  for (const char* title : {"Brand", "Pastel", "Drab", "Greyscale"}) {
    f.host.click(f.centreOf("Next swatches"));
    EXPECT_NE(f.host.findText(title), nullptr) << title;
  }
}

TEST(ThemePicker, TheModeButtonsSetTheModeAndLightTheChosenOne) {
  Fixture f;
  const base::Rect dark = f.host.frameOfLabel("Dark");
  EXPECT_EQ(dark.size, (base::Size{32, 32}));
  EXPECT_COLOR_NEAR(f.pixel({dark.minX() + 2, dark.midY()}), ThemePicker::popoverBackground, "dark, not chosen");
  f.host.click(dark.center());
  EXPECT_EQ(f.mode.get(), 2);
  EXPECT_COLOR_NEAR(f.pixel({dark.minX() + 2, dark.midY()}), Color::rgb255(81, 80, 91), "dark, chosen");
  f.host.click(f.centreOf("Automatic"));
  EXPECT_EQ(f.mode.get(), 0);
}

TEST(ThemePicker, DrawsTheModesTheFieldTheSwatchesAndTheTitle) {
  ui::PangoTextEngine text;
  Fixture f(&text);
  f.host.click(f.centreOf("Swatch 8FC4DD"));
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("theme-picker.png"), ThemePicker::popoverBackground).ok());
  const base::Rect field = f.host.frameOfLabel("Theme colour");
  EXPECT_EQ(field.size, (base::Size{340, 220}));
  // The field shows what picking there gives: plain hues across the
  // middle, near white at the top edge and near black at the bottom.
  auto expected = [&](double x, double y) {
    // The half point moves from a pixel's corner to its centre: x = 2 is looked up at 2.5 / 340.
    return Swatch::uiColor(app::ColorField::hex((x + 0.5) / field.width(), (y + 0.5) / field.height()));
  };
  for (const base::Point p : {base::Point{2, 110}, base::Point{113, 110}, base::Point{226, 109}, base::Point{170, 30},
                              base::Point{60, 200}}) {
    EXPECT_COLOR_NEAR(f.pixel({field.minX() + p.x, field.minY() + p.y}), expected(p.x, p.y), "field");
  }
  const Color top = f.pixel({field.midX(), field.minY() + 1});
  const Color bottom = f.pixel({field.midX(), field.maxY() - 2});
  // The three channels add up to 3 for white and 0 for black.
  EXPECT_GT(top.red + top.green + top.blue, 2.6);
  EXPECT_LT(bottom.red + bottom.green + bottom.blue, 0.5);
}

TEST(SpaceThemeEditor, AModeAloneWritesNothingAndEveryChangeAfterASwatchWritesTheTheme) {
  auto state = viewsupport::stateWith({viewsupport::space("A", "One"), viewsupport::space("B", "Two")});
  ui::TestHost host(SpaceThemeEditor{state.get(), 1}, {ThemePicker::width, 400});
  // A copy, so later writes to the layout cannot change what is compared.
  const sidebar::Space before = state->layout().spaces[1];

  host.click(host.frameOfLabel("Dark").center());
  EXPECT_EQ(state->layout().spaces[1], before);

  host.click(host.frameOfLabel("Next swatches").center());
  // Dark was picked while there was no swatch; the editor kept it and writes it along with this
  // first colour.
  host.click(host.frameOfLabel("Swatch 8487C8").center());  // luminance about 0.555
  EXPECT_EQ(state->layout().spaces[1].color, Swatch::color(0x8487C8));
  EXPECT_TRUE(state->layout().spaces[1].dark);

  // With a swatch present, a mode click alone rewrites the theme: at 0.555 automatic turns dark
  // off, and at 0.493 below it turns dark on, so the limit lies between the two.
  host.click(host.frameOfLabel("Automatic").center());
  EXPECT_EQ(state->layout().spaces[1].color, Swatch::color(0x8487C8));
  EXPECT_FALSE(state->layout().spaces[1].dark);

  host.click(host.frameOfLabel("Previous swatches").center());
  host.click(host.frameOfLabel("Swatch 797B98").center());  // about 0.493
  EXPECT_EQ(state->layout().spaces[1].color, Swatch::color(0x797B98));
  EXPECT_TRUE(state->layout().spaces[1].dark);
  EXPECT_EQ(state->layout().spaces[0], viewsupport::space("A", "One"));  // the other Space is left alone
}

TEST(SpaceThemeEditor, ApplyNeedsASwatch) {
  auto state = viewsupport::stateWith({viewsupport::space("A", "One")});
  SpaceThemeEditor::apply(*state, 0, std::nullopt, Swatch::dark);
  EXPECT_EQ(state->layout().spaces[0].color, std::nullopt);
  // Black has the value 0 but still counts as a swatch; only an empty optional is refused. Light
  // holds even for black.
  SpaceThemeEditor::apply(*state, 0, 0x000000, Swatch::light);
  EXPECT_EQ(state->layout().spaces[0].color, Swatch::color(0));
  EXPECT_FALSE(state->layout().spaces[0].dark);
}
