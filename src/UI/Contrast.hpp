#pragma once

// How colours read against each other: compositing one over another as the
// painter blends, and the contrast ratio text needs (WCAG 2).

#include <string_view>
#include <vector>

#include "UI/Color.hpp"

namespace ui {

// What text needs against what lies behind it (WCAG 2, AA, body text).
inline constexpr double minimumTextContrast = 4.5;

// `top` painted over `below` (source over, in sRGB): opaque when `below` is.
Color over(const Color& top, const Color& below);

// The relative luminance of an opaque colour, 0 ... 1.
double luminance(const Color& color);

// How far apart two opaque colours are for reading, 1 ... 21: text needs
// 4.5 against what is behind it (AA), large text 3.
double contrastRatio(const Color& a, const Color& b);

// A text a window draws and what lies between it and the window's opaque
// backdrop, nearest first: the table a look is checked against.
struct TextOnSurfaces {
  std::string_view what;
  Color text;
  std::vector<Color> surfaces;
};
// The contrast of `entry`'s text over its surfaces over `backdrop` (opaque),
// as the pixels show it: 8 bits a channel, as the painter stores them.
double contrastOver(const TextOnSurfaces& entry, const Color& backdrop);

// `color` moved toward `extreme` (black or white) by the least share that
// makes it read at `minimum` against every one of `behind` (opaque), as
// drawn (see contrastOver); the
// extreme itself when no share does. A translucent colour is made more
// opaque by the same share.
Color readableAgainst(const Color& color, const Color& extreme, const std::vector<Color>& behind,
                      double minimum = minimumTextContrast);

}  // namespace ui
