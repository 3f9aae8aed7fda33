#pragma once

// A colour picked in the interface: a 24-bit 0xRRGGBB value, with a mode that
// says whether the Space is drawn light, dark, or as its colour suggests.

#include <cstdint>

#include "SidebarCore/RGB.hpp"
#include "UI/Color.hpp"

namespace app::Swatch {

using Value = std::uint32_t;

// Theme modes, as the pickers store them.
inline constexpr int automatic = 0;
inline constexpr int light = 1;
inline constexpr int dark = 2;

// The model colour: each byte divided by 255 (bits above 24 are ignored).
sidebar::RGB color(Value swatch);
// The same colour for drawing.
ui::Color uiColor(Value swatch);
// 0.299 r + 0.587 g + 0.114 b.
double luminance(const sidebar::RGB& color);
// Dark for the dark mode; in the automatic mode exactly when the luminance is
// below 0.55; never in the light mode or any other value.
bool isDark(Value swatch, int mode);

}  // namespace app::Swatch
