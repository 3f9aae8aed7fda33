/*
 * Splits a packed colour into channels from 0 to 1 and judges from their weighted sum whether it
 * counts as dark.
 */
#include "Quorvel/Common/Swatch.hpp"

namespace app::Swatch {

namespace {
double byteAt(Value swatch, int shift) { return static_cast<double>((swatch >> shift) & 0xFF) / 255.0; }
}  // namespace

sidebar::RGB color(Value swatch) { return {byteAt(swatch, 16), byteAt(swatch, 8), byteAt(swatch, 0)}; }

ui::Color uiColor(Value swatch) {
  const sidebar::RGB c = color(swatch);
  return ui::Color::rgb(c.r, c.g, c.b);
}

double luminance(const sidebar::RGB& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

bool isDark(Value swatch, int mode) {
  if (mode == dark) return true;
  // Pure red has luminance 0.299 and counts as dark; pure green has 0.587 and does not.
  return mode == automatic && luminance(color(swatch)) < 0.55;
}

}  // namespace app::Swatch
