#pragma once

// The colours every view of the sidebar draws with, made from a Space's
// colour and dark flag. `Theme::of` is the one place where a Space becomes
// colours: the sidebar window computes the theme of its current Space, each
// Space page that of the Space it shows, and the theme travels down by value.
//
// Every theme reads: its text and secondary colours are taken toward black
// (light themes) or white (dark ones) as far as it takes for 4.5:1 against
// the backgrounds they are drawn on, and where even black or white would not
// read (a dark theme of a pale colour), the gradient is darkened, or
// lightened, its hue kept, until they do.

#include <vector>

#include "SidebarCore/Space.hpp"
#include "UI/Color.hpp"
#include "UI/Contrast.hpp"

namespace app {

struct Theme {
  // The two stops of the window's vertical background gradient.
  ui::Color top;
  ui::Color bottom;
  // Resting background of filled controls (the address pill, a favorite tile).
  ui::Color fill;
  // Primary text and glyphs; faint marks are drawn in it at a reduced opacity.
  ui::Color text;
  // Secondary glyphs and text.
  ui::Color muted;
  // Background of the selected row and tile.
  ui::Color card;
  // Background of a hovered row, tile or toolbar icon.
  ui::Color hover;
  // Dark appearance: light text, no shadows under selected rows and tiles.
  bool dark = false;

  bool operator==(const Theme&) const = default;

  // How opaque the window lays the gradient over its base.
  double backgroundOpacity() const { return dark ? 0.8 : 0.88; }
  // The opaque colours the window's background shows: the gradient's two
  // stops and its middle, over the window base.
  std::vector<ui::Color> backdrops() const;
  // The texts the sidebar draws in the theme's colours and the surfaces
  // they lie on: each reads at 4.5:1 or more over every backdrop.
  std::vector<ui::TextOnSurfaces> textsOnSurfaces() const;

  // The fixed light theme, for no Space and for a Space without colour.
  static Theme light();
  // The theme of a Space; the fixed light theme for none. Pure.
  static Theme of(const sidebar::Space* space);
};

}  // namespace app
