/*
 * Checks how an optional icon name is turned into something to draw, first as a plain value and
 * then as nodes of a rendered view. The table test calls SpaceIcon::drawing directly and compares
 * both the kind and the string it returns. The view test puts the icon into a small test host with
 * a font set around it and looks the result up by symbol name or text.
 */
#include <gtest/gtest.h>

#include "Quorvel/SpaceIcon.hpp"
#include "UI/TestHost.hpp"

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
      {"Planet", {Kind::symbol, "Planet"}},  // the legacy names compare whole and exactly
      {"planet ", {Kind::symbol, "planet "}},
      {"", {Kind::symbol, ""}},
      {"line\r\nbreak", {Kind::symbol, "line\r\nbreak"}},
      {"\U0001F334", {Kind::text, "\U0001F334"}},
      {"\u2600\uFE0F", {Kind::text, "\u2600\uFE0F"}},
      {"cafe\u0301", {Kind::text, "cafe\u0301"}},  // an accent joins the "e" into a non-ASCII character
      {"\xFF", {Kind::text, "\xFF"}},              // bytes that are not UTF-8 are not ASCII either
  };
  for (const Case& c : cases) {
    // A row without a name has no string to print, so value_or supplies one for the failure
    // message.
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
  // The same symbol, asked for by name, follows the 22-point font and serves as the yardstick: a
  // dot of 7 points passes only if this one is more than 14 high.
  ui::TestHost big(ui::View(SpaceIcon{"circle.fill"}).font(ui::Font::system(22)), {40, 40});
  // The dot keeps its 7 points whatever font is set around it.
  EXPECT_LT(dot->frame().height(), big.findSymbol("circle.fill")->frame().height() / 2);
}
