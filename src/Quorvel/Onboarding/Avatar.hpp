#pragma once

// The round badge of a Chrome profile: the profile's own colour, or one of
// five chosen by its name, with the name's first character on it in white.
// Hidden from accessibility: the row beside it names the profile.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "UI/Views.hpp"

namespace app {

struct Avatar {
  std::string name;
  std::optional<ChromeProfiles::Color> color;

  static constexpr double diameter = 32;

  // The colours of profiles without one of their own, in index order.
  static const std::array<ui::Color, 5>& palette();
  // The palette entry for a name: the same for the same name, always inside
  // the palette (the hash is unsigned, so no sign can slip into the index).
  static std::size_t paletteIndex(std::string_view name);
  // The fill: the profile's colour, else the palette's for its name.
  static ui::Color fill(std::string_view name, const std::optional<ChromeProfiles::Color>& color);
  // The first character of the name as the user sees it, in upper case
  // ("émile" gives "É", "ßa" gives "SS", an emoji stays whole); empty for an
  // empty name.
  static std::string initial(std::string_view name);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
