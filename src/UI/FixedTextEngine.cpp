/*
 * Lays out text on a grid where every character has the same advance, and draws each one as a
 * filled box instead of a glyph. Measuring and drawing both go through `lines`, which decodes the
 * text, splits it at newlines, wraps each paragraph, applies the line limit and puts the ellipsis
 * in last, so the size reported matches what is drawn. Widths are turned into a count of character
 * slots first, and wrapping and truncation work in slots alone.
 */
#include "UI/FixedTextEngine.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

std::u32string decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    std::size_t j = i + 1;
    // The first bound stops a sequence cut off by the end of the text from reading past it; what
    // was gathered so far still counts as one character.
    for (; j < s.size() && j <= i + static_cast<std::size_t>(extra); ++j) {
      // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    out.push_back(cp);
    i = j;
  }
  return out;
}

// How many characters of advance `a` fit in `width` (everything when unbounded).
std::size_t fitting(std::optional<double> width, double a) {
  if (!width || std::isinf(*width)) return SIZE_MAX;
  if (a <= 0) return SIZE_MAX;
  // The small addend keeps a width made of whole advances from losing a slot to rounding: 0.3 /
  // 0.1 comes out just under 3 and would floor to 2.
  return static_cast<std::size_t>(std::floor(std::max(0.0, *width) / a + 1e-9));
}

// Greedy wrapping of one paragraph into lines of at most `slots` characters.
void wrap(const std::u32string& paragraph, std::size_t slots, std::vector<std::u32string>& out) {
  // Text that fits keeps its spaces as they are, and an empty paragraph still yields one empty
  // line.
  if (paragraph.size() <= slots) {
    out.push_back(paragraph);
    return;
  }
  std::u32string line;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    std::size_t end = paragraph.find(U' ', i);
    if (end == std::u32string::npos) end = paragraph.size();
    // Empty between two adjacent spaces, so runs of spaces shrink to one in wrapped text.
    std::u32string word = paragraph.substr(i, end - i);
    i = end + 1;
    while (!word.empty()) {
      // The 1 is the joining space: with 5 slots, "ab" and "cd" share a line, while "ef" would
      // need 8 and starts the next.
      const std::size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (needed <= slots) {
        if (!line.empty()) line.push_back(U' ');
        line += word;
        word.clear();
      } else if (line.empty()) {  // a word longer than the line breaks between characters
        // At least one character is taken even with no slots, or the loop would never end.
        const std::size_t take = std::max<std::size_t>(1, slots);
        out.push_back(word.substr(0, take));
        word.erase(0, take);
      } else {
        out.push_back(line);
        // The word is kept and tried again on the empty line.
        line.clear();
      }
    }
  }
  if (!line.empty()) out.push_back(line);
}

}  // namespace

double FixedTextEngine::lineHeight(const Font& font) { return std::round(font.size * 1.25); }

std::vector<std::u32string> FixedTextEngine::lines(const TextRequest& request) const {
  bool truncated = false;
  return lines(request, truncated);
}

std::vector<std::u32string> FixedTextEngine::lines(const TextRequest& request, bool& truncated) const {
  std::u32string text = decode(request.text);
  // With a limit of one line, newlines become spaces, so there is a single paragraph and the limit
  // never drops a line.
  if (request.lineLimit == 1) std::replace(text.begin(), text.end(), U'\n', U' ');
  const std::size_t slots = fitting(request.width, advance(request.font));

  std::vector<std::u32string> paragraphs;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(U'\n', start);
    paragraphs.push_back(text.substr(start, end == std::u32string::npos ? end : end - start));
    if (end == std::u32string::npos) break;
    start = end + 1;
  }

  std::vector<std::u32string> result;
  bool cut = false;
  for (const std::u32string& p : paragraphs) {
    if (request.lineLimit == 1) {
      result.push_back(p);
    } else {
      wrap(p, slots, result);
    }
  }
  if (request.lineLimit > 0 && result.size() > static_cast<std::size_t>(request.lineLimit)) {
    result.resize(static_cast<std::size_t>(request.lineLimit));
    cut = true;
  }
  // A paragraph of nothing but spaces, longer than the room, wraps to no line at all.
  if (!result.empty()) {
    std::u32string& last = result.back();
    if (last.size() > slots || (cut && slots > 0)) {
      truncated = slots > 0;
      // Leaves a slot for the ellipsis: of 6 slots, a full last line keeps 5 characters, while a
      // last line "ab" before dropped lines stays whole and becomes "ab…".
      const std::size_t keep = std::min(last.size(), slots == 0 ? 0 : slots - 1);
      if (request.lineLimit == 1 && request.truncation == Truncation::middle && !cut && slots > 0) {
        // The start keeps the odd character: "abc…yz".
        const std::size_t head = (keep + 1) / 2;
        last = last.substr(0, head) + kEllipsis + last.substr(last.size() - (keep - head));
      } else {
        last.resize(keep);
        if (slots > 0) last.push_back(kEllipsis);
      }
    }
  }
  return result;
}

TextMetrics FixedTextEngine::measure(const TextRequest& request) {
  TextMetrics m;
  const std::vector<std::u32string> shown = lines(request, m.truncated);
  const double a = advance(request.font);
  std::size_t widest = 0;
  for (const std::u32string& line : shown) {
    widest = std::max(widest, line.size());
  }
  m.lines = static_cast<int>(shown.size());
  // Spacing goes between lines only: three lines of height 16 with spacing 2 measure 48 + 4 = 52.
  const double gaps = shown.empty() ? 0 : static_cast<double>(shown.size() - 1);
  m.size = base::Size{static_cast<double>(widest) * a,
                      static_cast<double>(shown.size()) * lineHeight(request.font) + gaps * request.lineSpacing};
  m.baseline = std::round(request.font.size * 0.95);
  return m;
}

void FixedTextEngine::draw(cairo_t* cr, const TextRequest& request, base::Point origin) {
  const double a = advance(request.font);
  const double h = lineHeight(request.font);
  const std::vector<std::u32string> shown = lines(request);
  // The room the lines stand across: the width given, else the widest line.
  double across = 0;
  for (const std::u32string& line : shown) across = std::max(across, static_cast<double>(line.size()) * a);
  if (request.width && !std::isinf(*request.width)) across = std::max(0.0, *request.width);
  const double share = request.alignment == TextAlignment::center     ? 0.5
                       : request.alignment == TextAlignment::trailing ? 1.0
                                                                      : 0.0;
  double y = origin.y;
  for (const std::u32string& line : shown) {
    // A line wider than the room starts at the origin under any alignment; a line of 60 centred in
    // 100 starts 20 in.
    const double x = origin.x + std::max(0.0, across - static_cast<double>(line.size()) * a) * share;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == U' ') continue;
      cairo_rectangle(cr, x + static_cast<double>(i) * a + a * 0.1, y + h * 0.2, a * 0.8, h * 0.6);
    }
    // Paints the boxes of one line with the context's current source and clears the path for the
    // next.
    cairo_fill(cr);
    y += h + request.lineSpacing;
  }
}

}  // namespace ui
