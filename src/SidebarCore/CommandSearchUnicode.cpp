#include "SidebarCore/CommandSearchUnicode.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <limits>

namespace sidebar::CommandSearch::detail {

// Whether the code point is a letter or a number, as Base/Text reads a
// character by its first code point.
bool isLetterOrNumber(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Whether the code point is plain on its own: a character of its own that
// stays as it is under composition and lower-casing (see isPlain).
bool isPlainCodePoint(UChar32 c) {
  if (c == 0x130 || c == 0x212A) return false;
  if (u_getCombiningClass(c) != 0 || u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES) return false;
  const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
  return kind == U_GCB_OTHER || kind == U_GCB_CONTROL;
}

// isPlainCodePoint for every two-byte code point, U+0080 to U+07FF (Latin,
// Greek, Cyrillic, Armenian, Hebrew, Arabic and more), bit c: asked of the
// Unicode data once, not for every character of every title.
const std::array<std::uint64_t, 32>& twoBytePlain() {
  static const std::array<std::uint64_t, 32> table = [] {
    std::array<std::uint64_t, 32> bits{};
    for (UChar32 c = 0x80; c < 0x800; ++c) {
      if (isPlainCodePoint(c)) bits[static_cast<std::size_t>(c) / 64] |= std::uint64_t{1} << (c % 64);
    }
    return bits;
  }();
  return table;
}

bool isPlain(std::string_view s) {
  if (s.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  const auto& twoBytes = twoBytePlain();
  const auto continues = [&](int32_t at) { return at < length && (bytes[at] & 0xC0) == 0x80; };
  for (int32_t i = 0;;) {
    // Most of a title is ASCII: passed over sixteen bytes at a time, the
    // tail in a block that ends at the text's end.
#if defined(__SSE2__)
    const auto high = [&](int32_t at) {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at))));
    };
    while (i + 16 <= length) {
      const unsigned found = high(i);
      if (found != 0) {
        i += __builtin_ctz(found);
        break;
      }
      i += 16;
    }
    if (i + 16 > length) {
      if (length >= 16) {
        const unsigned found = high(length - 16) >> (16 - (length - i));
        i = found != 0 ? i + __builtin_ctz(found) : length;
      } else {
        while (i < length && bytes[i] < 0x80) ++i;
      }
    }
#else
    while (i < length && bytes[i] < 0x80) ++i;
#endif
    if (i >= length) return true;
    // A run of code points outside ASCII.
    while (i < length && bytes[i] >= 0x80) {
      // Two bytes: the table (C0 and C1 begin no well-formed sequence).
      if (bytes[i] >= 0xC2 && bytes[i] <= 0xDF && continues(i + 1)) {
        const unsigned c = (static_cast<unsigned>(bytes[i] & 0x1F) << 6) | (bytes[i + 1] & 0x3FU);
        if ((twoBytes[c / 64] >> (c % 64) & 1U) == 0) return false;
        i += 2;
        continue;
      }
      // Three-byte code points that are plain, known without asking ICU
      // (they are symbols, punctuation or letters that no composition
      // touches): the dashes and quotes U+2010 to U+2027, and U+3400 to
      // U+A5FF, the CJK ideographs and Yi.
      if (continues(i + 1) && continues(i + 2) &&
          ((bytes[i] == 0xE2 && bytes[i + 1] == 0x80 && bytes[i + 2] >= 0x90 && bytes[i + 2] <= 0xA7) ||
           (bytes[i] == 0xE3 && bytes[i + 1] >= 0x90) || (bytes[i] >= 0xE4 && bytes[i] <= 0xE9) ||
           (bytes[i] == 0xEA && bytes[i + 1] <= 0x97))) {
        i += 3;
        continue;
      }
      UChar32 c = 0;
      U8_NEXT(bytes, i, length, c);
      if (c < 0 || !isPlainCodePoint(c)) return false;
    }
  }
}

bool isLetterOrNumberBeforeOutsideAscii(std::string_view s, std::size_t offset) {
  // Text too long for ICU's offsets is never plain; its answer is not used.
  if (offset > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  auto i = static_cast<int32_t>(offset);
  UChar32 c = 0;
  U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, i, c);
  return c >= 0 && isLetterOrNumber(c);
}

bool isAllLettersOrNumbers(std::string_view s) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(std::min<std::size_t>(s.size(), std::numeric_limits<int32_t>::max()));
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !isLetterOrNumber(c)) return false;
  }
  return length > 0;
}


const std::array<std::uint64_t, 32>& twoByteLettersAndNumbers() {
  static const std::array<std::uint64_t, 32> table = [] {
    std::array<std::uint64_t, 32> bits{};
    for (UChar32 c = 0x80; c < 0x800; ++c) {
      if (isPlainCodePoint(c) && isLetterOrNumber(c)) bits[static_cast<std::size_t>(c) / 64] |= std::uint64_t{1} << (c % 64);
    }
    return bits;
  }();
  return table;
}

}  // namespace sidebar::CommandSearch::detail
