#include <gtest/gtest.h>

#include "Quorvel/Common/SpaceIcon.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::SpaceIcon;
using Kind = app::SpaceIcon::Kind;

TEST(SpaceIcon, NamesAreDrawnAsSymbolsLegacySymbolsTextOrTheDot) {
  struct Case {
    std::optional<std::string> name;
    SpaceIcon::Drawing drawing;
  };
  const Case cases[] = {
      {std::nullopt, {Kind::dot, "circle.fill"}},
      {"planet", {Kind::symbol, "globe.americas.fill"}},
      {"triangle", {Kind::symbol, "triangle.fill"}},
      {"grid", {Kind::symbol, "square.grid.2x2.fill"}},
      {"book", {Kind::symbol, "book.fill"}},
      {"star.fill", {Kind::symbol, "star.fill"}},
      // A name with no symbol here draws its filled form, else the dot, never
      // nothing: Arc's "briefcase" left a blank strip item.
      {"briefcase", {Kind::symbol, "briefcase.fill"}},
      {"no.such.symbol", {Kind::dot, "circle.fill"}},
      {"Planet", {Kind::dot, "circle.fill"}},  // the legacy names compare whole and exactly
      {"planet ", {Kind::dot, "circle.fill"}},
      {"", {Kind::dot, "circle.fill"}},
      {"line\r\nbreak", {Kind::dot, "circle.fill"}},
      {"\U0001F334", {Kind::text, "\U0001F334"}},
      {"\u2600\uFE0F", {Kind::text, "\u2600\uFE0F"}},
      {"cafe\u0301", {Kind::text, "cafe\u0301"}},  // an accent joins the "e" into a non-ASCII character
      {"\xFF", {Kind::text, "\xFF"}},              // bytes that are not UTF-8 are not ASCII either
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpaceIcon::drawing(c.name), c.drawing) << c.name.value_or("(none)");
  }
}

TEST(SpaceIcon, TheViewDrawsTheSymbolTheTextOrASevenPointDot) {
  ui::TestHost planet(ui::View(SpaceIcon{"planet"}).font(ui::Font::system(13)), {40, 40});
  ASSERT_NE(planet.findSymbol("globe.americas.fill"), nullptr);

  ui::TestHost emoji(ui::View(SpaceIcon{"\U0001F334"}).font(ui::Font::system(13)), {40, 40});
  EXPECT_NE(emoji.findText("\U0001F334"), nullptr);

  ui::TestHost none(ui::View(SpaceIcon{std::nullopt}).font(ui::Font::system(22)), {40, 40});
  const ui::Node* dot = none.findSymbol("circle.fill");
  ASSERT_NE(dot, nullptr);
  ui::TestHost big(ui::View(SpaceIcon{"circle.fill"}).font(ui::Font::system(22)), {40, 40});
  // The dot keeps its 7 points whatever font is set around it.
  EXPECT_LT(dot->frame().height(), big.findSymbol("circle.fill")->frame().height() / 2);
}

TEST(SpaceIcon, DrawsTheDotSymbolsAndEmojiInTheCallersColour) {
  ui::PangoTextEngine text;
  const ui::Color ink = ui::Color::rgb255(200, 40, 60);
  const ui::Color paper = ui::Color::rgb255(246, 241, 249);
  std::vector<ui::View> cells;
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(), std::optional<std::string>("planet"), std::optional<std::string>("star.fill"),
        std::optional<std::string>("\U0001F334")}) {
    cells.push_back(ui::View(SpaceIcon{name}).frame(30, 30));
  }
  ui::TestHost host(ui::HStack(0, std::move(cells)).font(ui::Font::system(22)).foreground(ink), {120, 30},
                    {.text = &text});
  ASSERT_TRUE(host.writePng(viewsupport::pngPath("space-icon.png"), paper).ok());
  ui::Bitmap image = host.render(paper);
  auto count = [&](int cell, auto&& match) {
    int n = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = cell * 30; x < cell * 30 + 30; ++x) n += match(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
  };
  auto inked = [&](const ui::Color& c) { return viewsupport::near(c, ink, 0.08); };
  // The dot: 7 points across in the middle of its cell, whatever the font.
  EXPECT_COLOR_NEAR(image.pixel(15, 15), ink, "the dot's centre");
  EXPECT_COLOR_NEAR(image.pixel(15 + 6, 15), paper, "beside the dot");
  EXPECT_LT(count(0, inked), 60);
  // The symbols are drawn in the caller's colour, at the caller's size.
  EXPECT_GT(count(1, inked), 100);
  EXPECT_GT(count(2, inked), 100);
  // The emoji keeps its own colours.
  EXPECT_LT(count(3, inked), 10);
  EXPECT_GT(count(3, [&](const ui::Color& c) { return !viewsupport::near(c, paper, 0.1); }), 100);
}
