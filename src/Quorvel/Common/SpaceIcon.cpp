#include "Quorvel/Common/SpaceIcon.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "UI/SymbolTable.hpp"

namespace app {

namespace {

constexpr double kDotSize = 7;

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kLegacyNames = {{
    {"planet", "globe.americas.fill"},
    {"triangle", "triangle.fill"},
    {"grid", "square.grid.2x2.fill"},
    {"book", "book.fill"},
}};

}  // namespace

std::string_view SpaceIcon::symbolFor(std::string_view name) {
  for (const auto& [legacy, symbol] : kLegacyNames) {
    if (name == legacy) return symbol;
  }
  return name;
}

bool SpaceIcon::isAllAscii(std::string_view name) {
  // A character made only of ASCII scalars is a single scalar or the pair CR
  // LF (no other ASCII scalar joins its neighbour), and any character holding
  // a scalar of 128 or above fails the rule: so the rule is exactly "every
  // byte below 128".
  return std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

SpaceIcon::Drawing SpaceIcon::drawing(const std::optional<std::string>& name) {
  const Drawing dot{Kind::dot, "circle.fill"};
  if (!name) return dot;
  const std::string_view symbol = symbolFor(*name);
  if (symbol != *name) return {Kind::symbol, std::string(symbol)};
  if (isAllAscii(*name)) {
    // The symbols here are a set of their own: a name brought from elsewhere
    // ("briefcase" from Arc) may have none, or only its filled form, and a
    // symbol with no glyph draws nothing, leaving the Space's strip item
    // blank. The name is kept; the drawing falls back to the filled form,
    // else to the dot.
    if (ui::SymbolTable::find(*name)) return {Kind::symbol, *name};
    if (const std::string filled = *name + ".fill"; ui::SymbolTable::find(filled)) return {Kind::symbol, filled};
    return dot;
  }
  return {Kind::text, *name};
}

ui::View SpaceIcon::body(ui::Ctx&) const {
  const Drawing d = drawing(name);
  switch (d.kind) {
    case Kind::dot: return ui::Symbol(d.value).font(ui::Font::system(kDotSize));
    case Kind::symbol: return ui::Symbol(d.value);
    case Kind::text: return ui::Text(d.value).lineLimit(1);
  }
  return {};
}

}  // namespace app
