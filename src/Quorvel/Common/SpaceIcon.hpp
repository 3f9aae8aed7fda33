#pragma once

// A Space's icon as the sidebar draws it: a symbol name, one of the four
// legacy names, or an emoji; a small filled circle for a Space without one.
// Size and colour come from the font and foreground around it, except for
// the circle, which is always 7 points.

#include <optional>
#include <string>
#include <string_view>

#include "UI/Views.hpp"

namespace app {

struct SpaceIcon {
  std::optional<std::string> name;

  enum class Kind { dot, symbol, text };
  struct Drawing {
    Kind kind = Kind::dot;
    std::string value;  // the symbol name, or the text
    bool operator==(const Drawing&) const = default;
  };

  // How a name is drawn: nothing as the 7-point "circle.fill"; a legacy name
  // as its symbol; a name whose characters are all ASCII as the symbol of
  // that name, else of its ".fill" form, else, where there is no such symbol
  // here (the empty name included), as the dot; anything else as text.
  static Drawing drawing(const std::optional<std::string>& name);
  // The symbol for one of the legacy names "planet", "triangle", "grid" and
  // "book" (compared whole); any other name unchanged.
  static std::string_view symbolFor(std::string_view name);
  // Whether every user-perceived character is a single scalar below 128 or
  // the pair carriage return and line feed.
  static bool isAllAscii(std::string_view name);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app
