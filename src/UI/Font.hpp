#pragma once

// A font by size and weight. Sizes are absolute: a 14 font is 14 pixels (at
// scale 1 a point is a pixel), never 14 typographic points at some dpi. An
// empty family is the system font (Inter, with emoji from Noto Color Emoji).

#include <iosfwd>
#include <string>

namespace ui {

struct Font {
  enum class Weight { ultraLight = 100, thin = 200, light = 300, regular = 400, medium = 500,
                      semibold = 600, bold = 700, heavy = 800, black = 900 };

  double size = 13;
  Weight weight = Weight::regular;
  std::string family;  // empty: the system font

  bool operator==(const Font&) const = default;

  static Font system(double size, Weight weight = Weight::regular) { return Font{size, weight, {}}; }
  Font withWeight(Weight w) const { return Font{size, w, family}; }
  Font withSize(double s) const { return Font{s, weight, family}; }
};

std::ostream& operator<<(std::ostream& out, const Font& font);

}  // namespace ui
