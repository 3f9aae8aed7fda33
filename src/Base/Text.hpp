#pragma once

// Text rules shared by the model, the command search and the views. Strings
// are UTF-8. Every function accepts any bytes: an ill-formed sequence is kept
// as it stands, is never white space, never a letter, and never crashes.
//
// A "character" here is what a user sees as one: an extended grapheme
// cluster (a letter with its combining accents, an emoji with its joiners).
//
// Trimming rules (at both ends only; inner text is kept as it is):
//
//   trimmedWhitespaceAndNewlines   every Unicode white space character:
//                                  the space separators (U+0020, U+00A0,
//                                  U+1680, U+2000..U+200A, U+202F, U+205F,
//                                  U+3000), U+0009..U+000D, U+0085, and the
//                                  line and paragraph separators U+2028 and
//                                  U+2029. Titles, names, the search text.
//
//   trimmedWhitespace              the space separators and the tab only:
//                                  line breaks stay. Host patterns of routing
//                                  rules, the emoji search, the search row's
//                                  title, the "Create Space" button's test.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string trimmedWhitespaceAndNewlines(std::string_view s);
std::string trimmedWhitespace(std::string_view s);

// Lower case by Unicode's full case mapping, the same in every locale
// ("İ" becomes "i" followed by U+0307, "ẞ" becomes "ß", a final capital sigma
// becomes "ς"). ASCII text, the common case, is mapped without ICU.
std::string lowercased(std::string_view s);
// Only "A" to "Z" lowered, every other byte as it is: for the names of
// protocols and formats (schemes, hosts, file types), which are ASCII by
// definition and must not follow a locale.
std::string asciiLowercased(std::string_view s);
// Whether every byte is below 0x80.
bool isAscii(std::string_view s);
// Upper case by the same full mapping ("ß" becomes "SS", "é" becomes "É").
std::string uppercased(std::string_view s);

// Comparisons as a user reads text: canonically equivalent spellings match
// (an "é" typed as one code point or as "e" and a combining accent), and a
// match begins and ends between characters ("cafe" is not a prefix of
// "café", whichever way the "é" is written). Case counts: callers lower-case
// both sides first. The empty string is a prefix of and contained in every
// string.
bool hasPrefix(std::string_view s, std::string_view prefix);
bool contains(std::string_view s, std::string_view part);

// The words of s: its non-empty runs of letters and numbers, in order. Every
// other character (space, punctuation, symbol) separates words. A character
// is a letter when its first code point is alphabetic, and a number when its
// first code point has a numeric value (the Unicode properties Alphabetic and
// Numeric_Type): "é" written with a combining accent is one letter, "½" and
// "٣" are numbers.
std::vector<std::string> words(std::string_view s);

// Whether s is not empty and every character of it is a letter (of any
// script).
bool isAllLetters(std::string_view s);

// The number of characters (grapheme clusters) of s.
std::size_t characterCount(std::string_view s);
// The first character of s, whole (an accent that follows its letter, an
// emoji with its joiners); empty for the empty string.
std::string firstCharacter(std::string_view s);

// Whether s is well-formed UTF-8 (no stray continuation bytes, overlong forms,
// surrogates or code points above U+10FFFF).
bool isValidUtf8(std::string_view s);

// A count and its noun as a person reads it: "1 tab", "2 tabs", "0 tabs".
// `plural` defaults to the singular with an "s" appended. Every count a
// window shows is written through this, so no text says "1 favorites" or
// "2 Space(s)".
std::string counted(long long n, std::string_view singular, std::string_view plural = {});

}  // namespace base
