/*
 * Turns the text of a test screen list into Display values. The text is cut at ";" into entries,
 * an entry at ":" into an id and a list, and the list at "," into numbers. A piece that can't be
 * read comes back as an empty optional, so a bad entry drops out alone and the others keep their
 * order. Nothing is kept between calls.
 */
#include "Quorvel/Controller/Display.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace app {

namespace {

// The pieces of `text` between separators, empty pieces left out.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  while (true) {
    std::size_t at = text.find(separator);
    std::string_view piece = text.substr(0, at);
    if (!piece.empty()) out.push_back(piece);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return out;
}

// At most ten characters may follow the one optional "+", so the 64-bit sum cannot overflow before
// it is compared: 4294967295 passes, 4294967296 does not.
std::optional<std::uint32_t> unsignedId(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// A decimal number written alone (no blanks around it); strtod's forms, as
// a platform's number parsing takes them.
std::optional<double> number(std::string_view text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  // strtod needs a terminating zero, which a piece cut out of a longer text does not have.
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(copy.c_str(), &end);
  // The whole piece must be used up: "12px" stops after the 2 and is refused. "inf" and "nan" do
  // pass here and are turned away in parseEntry().
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Display> Display::parseEntry(std::string_view entry) {
  std::vector<std::string_view> parts = pieces(entry, ':');
  if (parts.size() != 2) return std::nullopt;
  std::optional<std::uint32_t> id = unsignedId(parts[0]);
  if (!id) return std::nullopt;
  std::vector<double> values;
  for (std::string_view item : pieces(parts[1], ',')) {
    if (auto value = number(item)) values.push_back(*value);
  }
  // Counted after the unreadable items are gone, so "0,x,0,1440,900" still makes a frame.
  if (values.size() != 4) return std::nullopt;
  for (double value : values) {
    if (!std::isfinite(value) || std::fabs(value) > testLimit) return std::nullopt;
  }
  base::Rect frame{values[0], values[1], values[2], values[3]};
  // Made non-negative, then the top left out; the bottom edge stays.
  double x = std::min(frame.x(), frame.x() + frame.width());
  double y = std::min(frame.y(), frame.y() + frame.height());
  double width = std::fabs(frame.width());
  // Only the height shrinks, y stays as it is: 0,0,1440,900 gives 0,0,1440,875, and a height of 20
  // gives 0.
  double height = std::max(0.0, std::fabs(frame.height()) - testMenuBar);
  return Display{.id = *id, .frame = frame, .visibleFrame = base::Rect{x, y, width, height}};
}

std::vector<Display> Display::parseList(std::string_view text) {
  std::vector<Display> displays;
  for (std::string_view entry : pieces(text, ';')) {
    if (auto display = parseEntry(entry)) displays.push_back(*display);
  }
  return displays;
}

std::ostream& operator<<(std::ostream& out, const Display& display) {
  return out << "Display{" << display.id << ", " << display.frame << ", " << display.visibleFrame << "}";
}

}  // namespace app
