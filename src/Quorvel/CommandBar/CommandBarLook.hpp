#pragma once

// The command bar's colours in one place, and the texts drawn in them with
// what lies under each: every one reads at 4.5:1 or more against the bar,
// whatever the page behind it shows (the bar is all but opaque).

#include <vector>

#include "UI/Color.hpp"
#include "UI/Contrast.hpp"

namespace app::commandbar {

using ui::Color;

// The bar itself, over the page.
inline constexpr Color background = Color::rgb255(238, 241, 247, 0.97);
// Titles, and the field's text.
inline constexpr Color ink = Color::rgb255(29, 29, 36);
// A tab's Space, the search glyph, the field's placeholder.
inline constexpr Color muted = Color::rgb255(92, 98, 114);
// The highlighted row, under white text.
inline constexpr Color highlight = Color::rgb255(84, 90, 116);
inline constexpr Color highlightDetail = Color::white().opacity(0.9);
// The small box around a tab row's arrow.
inline constexpr Color arrowBox = Color::black().opacity(0.06);
inline constexpr Color arrowBoxHighlighted = Color::white().opacity(0.12);

// The bar over the darkest and the lightest page.
inline std::vector<Color> backdrops() {
  return {ui::over(background, Color::black()), ui::over(background, Color::white())};
}

inline std::vector<ui::TextOnSurfaces> textsOnSurfaces() {
  return {
      {"field, row title", ink, {}},
      {"search glyph, a tab's Space", muted, {}},
      {"the field's placeholder", muted, {}},
      {"arrow", ink, {arrowBox}},
      {"highlighted row title", Color::white(), {highlight}},
      {"highlighted row's Space", highlightDetail, {highlight}},
      {"highlighted row's arrow", Color::white(), {arrowBoxHighlighted, highlight}},
  };
}

}  // namespace app::commandbar
