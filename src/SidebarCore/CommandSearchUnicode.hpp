#pragma once

// What the command search asks of the Unicode data: whether a text is plain
// (every code point a character of its own that composing and lower-casing
// leave as it is, so that bytes can be compared), and which code points are
// letters or numbers, next to a place in a text. The two-byte code points
// are looked up in tables made once. Internal to the command search.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SidebarCore/CommandSearchFolding.hpp"

namespace sidebar::CommandSearch::detail {

// Whether s is plain text: well-formed UTF-8 in which every code point is a
// character of its own and stays as it is under composition: no combining
// marks, joiners, Hangul jamo, regional indicators, prepended marks or other
// code points that join a cluster (ASCII, accented letters written as one
// code point, dashes and quotes, most of every script, most emoji). For plain
// text the comparisons of Base/Text come down to bytes: its composed form is
// itself, and a character boundary falls at every code point but inside
// "\r\n". Lower-casing plain text maps every code point outside ASCII to one
// such code point outside ASCII, again plain and of the same kind (letter,
// number, other), apart from İ and the Kelvin sign, which are left out here
// (checked over every code point against the Unicode data in use; the tests
// hold every shortcut to the plain rule).
bool isPlain(std::string_view s);

// Whether every code point of s is a letter or a number.
bool isAllLettersOrNumbers(std::string_view s);

// isLetterOrNumberBefore where the byte before `offset` is outside ASCII.
bool isLetterOrNumberBeforeOutsideAscii(std::string_view s, std::size_t offset);

// Whether the code point that ends right before `offset` in plain text s is
// a letter or a number.
inline bool isLetterOrNumberBefore(std::string_view s, std::size_t offset) {
  const auto last = static_cast<unsigned char>(s[offset - 1]);
  if (last < 0x80) return isAsciiLetterOrDigit(static_cast<char>(last));
  return isLetterOrNumberBeforeOutsideAscii(s, offset);
}

// Letters and numbers among the plain two-byte code points (U+0080 to
// U+07FF), bit c: each is a character of its own, and stays a letter or
// number of its own when lower-cased and composed.
const std::array<std::uint64_t, 32>& twoByteLettersAndNumbers();

// Whether the code point that ends right before `end` in `bytes` is
// certainly no prepended mark (a character that joins what follows it):
// there is none, or it is ASCII or a two-byte code point below U+0600, where
// no prepended mark is.
inline bool noPrependedMarkBefore(const unsigned char* bytes, std::size_t end) {
  if (end == 0 || bytes[end - 1] < 0x80) return true;
  return end >= 2 && (bytes[end - 1] & 0xC0) == 0x80 && bytes[end - 2] >= 0xC2 && bytes[end - 2] <= 0xD7;
}

// Whether a letter or number that is a character of its own certainly ends
// right before `at` (an ASCII byte of the title): then no word begins at
// `at`, in the title as it is or lower-cased and composed. An ASCII letter
// or digit, or a plain two-byte letter or number, with no prepended mark
// before it to join it into a character that may be no letter. Anything
// else (a mark, a longer code point, text that is not well-formed) may end
// a word: false.
inline bool letterOfItsOwnBefore(const unsigned char* bytes, std::size_t at) {
  const unsigned char last = bytes[at - 1];
  if (last < 0x80) return isAsciiLetterOrDigit(static_cast<char>(last)) && noPrependedMarkBefore(bytes, at - 1);
  if (at < 2 || (last & 0xC0) != 0x80 || bytes[at - 2] < 0xC2 || bytes[at - 2] > 0xDF) return false;
  const unsigned c = (static_cast<unsigned>(bytes[at - 2] & 0x1F) << 6) | (last & 0x3FU);
  return (twoByteLettersAndNumbers()[c / 64] >> (c % 64) & 1U) != 0 && noPrependedMarkBefore(bytes, at - 2);
}

}  // namespace sidebar::CommandSearch::detail
