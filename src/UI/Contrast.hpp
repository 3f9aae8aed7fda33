#pragma once

// How colours read against each other: compositing one over another as the
// painter blends, and the contrast ratio text needs (WCAG 2).

#include "UI/Color.hpp"

namespace ui {

// `top` painted over `below` (source over, in sRGB): opaque when `below` is.
Color over(const Color& top, const Color& below);

// The relative luminance of an opaque colour, 0 ... 1.
double luminance(const Color& color);

// How far apart two opaque colours are for reading, 1 ... 21: text needs
// 4.5 against what is behind it (AA), large text 3.
double contrastRatio(const Color& a, const Color& b);

}  // namespace ui
