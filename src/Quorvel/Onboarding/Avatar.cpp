/*
 * Draws a filled circle with a character on it; body joins fill and initial, which depend on
 * nothing but the name and the optional colour.
 */
#include "Quorvel/Onboarding/Avatar.hpp"

#include <cstdint>

#include "Base/Text.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Font;
using ui::View;

// Order and length matter: paletteIndex reduces the hash by the size, so adding or moving an entry
// gives existing names other colours.
const std::array<ui::Color, 5>& Avatar::palette() {
  static constexpr std::array<ui::Color, 5> colors{
      Welcome::denim,
      ui::Color::rgb(0.85, 0.42, 0.35),
      ui::Color::rgb(0.35, 0.66, 0.48),
      ui::Color::rgb(0.62, 0.45, 0.80),
      ui::Color::rgb(0.86, 0.62, 0.25),
  };
  return colors;
}

std::size_t Avatar::paletteIndex(std::string_view name) {
  // FNV-1a over the bytes: the same name gives the same colour in every run,
  // which is more than the badge needs and keeps pictures of it repeatable.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) {
    // Where char is signed, a byte such as 0xC3 would otherwise be sign-extended and change the
    // upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  // An empty name leaves the start value, which ends in 7, so the remainder by 5 is 2.
  return static_cast<std::size_t>(hash % palette().size());
}

ui::Color Avatar::fill(std::string_view name, const std::optional<ChromeProfiles::Color>& color) {
  if (color) return ui::Color::rgb(color->red, color->green, color->blue, color->alpha);
  return palette()[paletteIndex(name)];
}

std::string Avatar::initial(std::string_view name) { return base::uppercased(base::firstCharacter(name)); }

View Avatar::body(ui::Ctx&) const {
  return ui::ZStack({
                        ui::Circle().fill(fill(name, color)),
                        ui::Text(initial(name))
                            .font(Font::system(14, Font::Weight::bold))
                            .foreground(ui::Color::white())
                            .lineLimit(1),
                    })
      .frame(diameter, diameter);
}

}  // namespace app
