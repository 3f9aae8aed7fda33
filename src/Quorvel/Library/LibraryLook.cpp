/*
 * Turns a Space theme into the two opaque stops of the Library's gradient. The theme's colours are
 * first flattened through the design's layers; if every listed text reads on the result, it is
 * used as it is. Otherwise both stops are scaled down by one common factor, found by bisection
 * against the same list.
 */
#include "Quorvel/Library/LibraryLook.hpp"

#include <algorithm>

#include "Quorvel/Sidebar/Translucency.hpp"
#include "UI/Contrast.hpp"

namespace app::library {

namespace {

// The design's layers over the dark window base: the stop at 0.9 of its
// opacity, black at 0.35 over both.
Color layered(const Color& stop) {
  const Color tinted = ui::over(stop.opacity(0.9), Translucency::darkBackground);
  return ui::over(Color::black().opacity(0.35), tinted);
}

Color darkened(const Color& color, double factor) {
  return Color{color.red * factor, color.green * factor, color.blue * factor, color.alpha};
}

double worstContrast(const Color& backdrop) {
  // 21:1, black against white, is the highest contrast ratio there is, so the first entry can only
  // lower it.
  double worst = 21;
  for (const TextOnSurfaces& entry : textsOnSurfaces()) worst = std::min(worst, contrastOver(entry, backdrop));
  return worst;
}

}  // namespace

const std::vector<TextOnSurfaces>& textsOnSurfaces() {
  // Surfaces run from the text downwards: muted text in a selected column row lies on columnCard,
  // then on columnFill. An empty list means the text lies directly on the backdrop. A pairing
  // missing here has no say in the darkening.
  static const std::vector<TextOnSurfaces> entries{
      {"rail title, shown section", text, {railHighlight}},
      {"day header", secondary, {}},
      {"search symbol", secondary, {fieldFill}},
      {"row title, selected", text, {rowSelected}},
      {"row detail, hovered", secondary, {rowHover}},
      {"row detail, selected", secondary, {rowSelected}},
      {"preview placeholder", secondary, {paneFill}},
      {"text file preview", preview, {paneFill}},
      {"column title", columnTitle, {columnFill}},
      {"column footer", columnMuted, {columnFill}},
      {"column row, muted, selected", columnMuted, {columnCard, columnFill}},
      {"chosen profile", text, {segmentOn, fieldFill}},
      {"button", buttonText, {buttonFill}},
      {"button, plain", buttonText, {buttonPlain}},
  };
  return entries;
}

Backdrop backdrop(const Theme& theme) {
  const Backdrop designed{layered(theme.top), layered(theme.bottom)};
  // The gradient's middle is checked too: it is no mix of the stops' contrasts.
  auto reads = [](const Backdrop& b) {
    const Color middle = ui::over(b.bottom.opacity(0.5), b.top);
    return worstContrast(b.top) >= minimumContrast && worstContrast(b.bottom) >= minimumContrast &&
           worstContrast(middle) >= minimumContrast;
  };
  if (reads(designed)) return designed;
  // The largest darkening factor that reads (black always does).
  double low = 0;
  double high = 1;
  // Each step halves the interval: 0.5 is tried first, then 0.75 if it reads or 0.25 if not. After
  // 24 steps the interval is about 0.00000006 wide.
  for (int step = 0; step < 24; ++step) {
    const double mid = (low + high) / 2;
    if (reads(Backdrop{darkened(designed.top, mid), darkened(designed.bottom, mid)})) {
      low = mid;
    } else {
      high = mid;
    }
  }
  // `low` is either 0 or a factor that passed the test, whereas `high` may be one that failed.
  return Backdrop{darkened(designed.top, low), darkened(designed.bottom, low)};
}

}  // namespace app::library
