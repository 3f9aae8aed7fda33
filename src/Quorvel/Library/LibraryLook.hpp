#pragma once

// The Library's colours in one place: the backdrop every section is drawn
// on, the surfaces laid over it and the texts drawn on them.
//
// The design lays the Space's gradient at 0.9 and black at 0.35 over the
// dark translucent window material. Nothing shows translucency here, so
// the layers are worked out into one opaque gradient over the dark window
// base. A light Space theme would leave that mid-grey under white text; the
// stops are then darkened, their hue kept, just enough that every text the
// Library draws reads at 4.5:1 against what lies behind it.

#include <string_view>
#include <vector>

#include "Quorvel/Common/Theme.hpp"
#include "UI/Color.hpp"
#include "UI/Contrast.hpp"

namespace app::library {

using ui::Color;

// Texts.
inline constexpr Color text = Color::white();
inline constexpr Color secondary = Color::gray(1, 0.55);  // details, day headers, placeholders
inline constexpr Color columnTitle = Color::gray(0.65);   // a Space column's title
inline constexpr Color columnMuted = Color::gray(0.6);    // a Space column's controls and muted row text
inline constexpr Color preview = Color::gray(0.85);       // a text file's first lines
inline constexpr Color buttonText = Color::white();
// A filled button's colour: the system blue, deep enough for white text.
inline constexpr Color buttonFill = Color::rgb255(0, 100, 220);
inline constexpr Color buttonPlain = Color::white().opacity(0.14);

// Surfaces over the backdrop.
inline constexpr Color railHighlight = Color::white().opacity(0.1);
inline constexpr Color fieldFill = Color::white().opacity(0.08);
inline constexpr Color rowHover = Color::white().opacity(0.07);
inline constexpr Color rowSelected = Color::white().opacity(0.16);
inline constexpr Color paneFill = Color::white().opacity(0.04);
inline constexpr Color columnFill = Color::black().opacity(0.55);
inline constexpr Color columnCard = Color::white().opacity(0.14);  // a selected row in a column
inline constexpr Color segmentOn = Color::white().opacity(0.22);   // the chosen profile

inline constexpr double minimumContrast = ui::minimumTextContrast;

struct Backdrop {
  Color top;
  Color bottom;
};

// The opaque gradient the Library shows for a Space's theme.
Backdrop backdrop(const Theme& theme);

// A text the Library draws and what lies between it and the backdrop,
// nearest first.
using ui::TextOnSurfaces;
const std::vector<TextOnSurfaces>& textsOnSurfaces();

using ui::contrastOver;

}  // namespace app::library
