/*
 * Turns a Space's colour and dark flag into a set of sidebar colours, then adjusts them until the
 * text reads. `Theme::of` mixes the gradient and picks surfaces and text by the dark flag;
 * `readable` then measures the texts against what `backdrops` and `textsOnSurfaces` describe,
 * changing the text first and the gradient only if that fails. Results are kept per thread, so a
 * repeated colour usually skips the search.
 */
#include "Quorvel/Common/Theme.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "Quorvel/Sidebar/Translucency.hpp"

namespace app {

namespace {

constexpr ui::Color kLightText = ui::Color::rgb255(29, 29, 36);
constexpr ui::Color kLightMuted = ui::Color::rgb255(145, 145, 156);

// Every opaque colour a text of the theme may lie on.
std::vector<ui::Color> everythingBehind(const Theme& theme) {
  std::vector<ui::Color> behind;
  for (const ui::TextOnSurfaces& entry : theme.textsOnSurfaces()) {
    for (const ui::Color& backdrop : theme.backdrops()) {
      ui::Color under = backdrop;
      // Surfaces are laid from the last in the list to the first, so the first ends up on top; an
      // empty list leaves the bare backdrop.
      for (auto it = entry.surfaces.rbegin(); it != entry.surfaces.rend(); ++it) under = ui::over(*it, under);
      behind.push_back(under);
    }
  }
  return behind;
}

bool reads(const Theme& theme) {
  return std::ranges::all_of(theme.textsOnSurfaces(), [&](const ui::TextOnSurfaces& entry) {
    return std::ranges::all_of(theme.backdrops(), [&](const ui::Color& backdrop) {
      return ui::contrastOver(entry, backdrop) >= ui::minimumTextContrast;
    });
  });
}

// The gradient taken toward `extreme` by `share`, its hue kept.
Theme shifted(Theme theme, const ui::Color& extreme, double share) {
  auto toward = [&](const ui::Color& c) {
    return ui::Color{c.red + (extreme.red - c.red) * share, c.green + (extreme.green - c.green) * share,
                     c.blue + (extreme.blue - c.blue) * share, c.alpha};
  };
  theme.top = toward(theme.top);
  theme.bottom = toward(theme.bottom);
  return theme;
}

// The text colours taken toward the extreme until they read; the gradient
// moved the other way first where that alone cannot be enough.
Theme readable(Theme theme) {
  const ui::Color ink = theme.dark ? ui::Color::white() : ui::Color::black();
  const ui::Color away = theme.dark ? ui::Color::black() : ui::Color::white();
  auto withInk = [&](Theme t) {
    // What lies behind depends on the gradient and surfaces, not on the text colours, so these two
    // lines can run in either order.
    t.text = ui::readableAgainst(t.text, ink, everythingBehind(t));
    t.muted = ui::readableAgainst(t.muted, ink, everythingBehind(t));
    return t;
  };
  Theme made = withInk(theme);
  if (reads(made)) return made;
  // A share of 0 has just failed, and 1 is taken as the upper limit without a test. If 0.5 reads,
  // `high` becomes 0.5 and 0.25 is tried next; 20 halvings leave a gap of about one millionth.
  double low = 0;
  double high = 1;
  for (int step = 0; step < 20; ++step) {
    const double mid = (low + high) / 2;
    (reads(withInk(shifted(theme, away, mid))) ? high : low) = mid;
  }
  // `high` is the smallest share found to read, or 1 if none did; `low` is a share that failed.
  return withInk(shifted(theme, away, high));
}

}  // namespace

std::vector<ui::Color> Theme::backdrops() const {
  const ui::Color base = dark ? Translucency::darkBackground : Translucency::lightBackground;
  const ui::Color topOver = ui::over(top.opacity(backgroundOpacity()), base);
  const ui::Color bottomOver = ui::over(bottom.opacity(backgroundOpacity()), base);
  // Half of the bottom colour over the top one gives the middle: channels of 0.8 and 0.6 make 0.7.
  return {topOver, ui::over(bottomOver.opacity(0.5), topOver), bottomOver};
}

std::vector<ui::TextOnSurfaces> Theme::textsOnSurfaces() const {
  return {
      {"title, row", text, {}},
      {"title, hovered row", text, {hover}},
      {"title, selected row", text, {card}},
      {"address pill", text, {fill}},
      {"Space title, New Tab row", muted, {}},
      {"New Tab row, hovered", muted, {hover}},
      {"secondary, selected row", muted, {card}},
      {"secondary, in the pill", muted, {fill}},
  };
}

Theme Theme::light() {
  static const Theme fixed = readable(Theme{
      .top = ui::Color::rgb255(237, 237, 252),
      .bottom = ui::Color::rgb255(246, 241, 249),
      .fill = ui::Color::rgb255(227, 227, 243),
      .text = kLightText,
      .muted = kLightMuted,
      .card = ui::Color::white(),
      .hover = ui::Color::gray(1, 0.55),
      .dark = false,
  });
  return fixed;
}

Theme Theme::of(const sidebar::Space* space) {
  // Without a colour the dark flag means nothing: the fixed theme is light.
  if (space == nullptr || !space->color) return light();
  const sidebar::RGB& c = *space->color;
  // 55 % of the Space's colour over 45 % of a pale blue (0.865, 0.875, 1).
  const ui::Color top = ui::Color::rgb(0.55 * c.r + 0.38925, 0.55 * c.g + 0.39375, 0.55 * c.b + 0.45);
  Theme theme{
      .top = top,
      .bottom = top.opacity(0.94),
      .fill = ui::Color::gray(1, 0.14),
      .dark = space->dark,
  };
  if (space->dark) {
    theme.text = ui::Color::white();
    theme.muted = ui::Color::gray(1, 0.62);
    theme.card = ui::Color::gray(1, 0.3);
    theme.hover = ui::Color::gray(1, 0.09);
  } else {
    theme.text = kLightText;
    theme.muted = kLightMuted;
    theme.card = ui::Color::white();
    theme.hover = ui::Color::gray(1, 0.55);
  }
  // Made readable once per colour: views ask for the theme on every build.
  using Key = std::tuple<double, double, double, bool>;
  thread_local std::map<Key, Theme> made;
  // The key must hold each Space value the theme is built from; one left out would let two
  // different Spaces share a cached theme.
  const Key key{c.r, c.g, c.b, space->dark};
  if (auto found = made.find(key); found != made.end()) return found->second;
  // Emptying the whole map bounds its size; themes are returned by value, so callers keep theirs.
  if (made.size() >= 256) made.clear();
  return made.emplace(key, readable(theme)).first->second;
}

}  // namespace app
