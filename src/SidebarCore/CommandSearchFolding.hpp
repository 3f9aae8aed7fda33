#pragma once

// The command search's byte-level text work: ASCII letters compared without
// case in place (no lowered copy), sixteen bytes at a time where SSE2 is
// there, and what such a pass sees of the bytes outside ASCII that could
// change its answer. Internal to the command search.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sidebar::CommandSearch::detail {

inline bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// s with its ASCII letters in lower case, into `out` (reused between calls);
// other bytes stay. Returns whether s is all ASCII, for which this is exactly
// Unicode's lower-casing.
inline bool lowerAsciiInto(std::string_view s, std::string& out) {
  out.resize(s.size());
  // Through plain pointers, so that the compiler turns the loop into vector
  // instructions.
  const auto* in = reinterpret_cast<const unsigned char*>(s.data());
  auto* lowered = reinterpret_cast<unsigned char*>(out.data());
  unsigned char all = 0;
  for (std::size_t i = 0, n = s.size(); i < n; ++i) {
    const unsigned char c = in[i];
    all |= c;
    lowered[i] = static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
  }
  return all < 0x80;
}

inline unsigned char foldAscii(unsigned char c) {
  return static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
}

// Whether s at `at` holds q with s's ASCII letters lowered; q is lower-case
// ASCII and fits.
inline bool equalFoldedAt(std::string_view s, std::size_t at, std::string_view q) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data()) + at;
  for (std::size_t j = 0; j < q.size(); ++j) {
    if (foldAscii(bytes[j]) != static_cast<unsigned char>(q[j])) return false;
  }
  return true;
}

// What one pass saw of a text's bytes.
struct Bytes {
  bool nonAscii = false;
  // The text may hold İ (C4 B0) or the Kelvin sign (E2 84 AA): the first two
  // bytes of one of them were seen.
  bool special = false;
};

#if defined(__SSE2__)
// The places in a block where the first two bytes of İ or of the Kelvin sign
// begin; the block's last place is let through when its byte is a lead byte.
inline unsigned specialPairs(__m128i a) {
  const auto bits = [&](unsigned char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(c)))));
  };
  return (bits(0xC4) & ((bits(0xB0) >> 1) | 0x8000U)) | (bits(0xE2) & ((bits(0x84) >> 1) | 0x8000U));
}
#endif

#if defined(__SSE2__)
// The places in a block whose byte before is an ASCII letter or digit; the
// byte before the block's first place is `before`.
inline unsigned asciiLetterOrDigitBefore(__m128i a, unsigned char before) {
  const __m128i previous = _mm_or_si128(_mm_slli_si128(a, 1), _mm_cvtsi32_si128(before));
  // Unsigned "below": x is at most `top` where min(x, top) is x.
  const auto atMost = [](__m128i x, char top) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x); };
  const __m128i letter = atMost(_mm_sub_epi8(_mm_or_si128(previous, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
  const __m128i digit = atMost(_mm_sub_epi8(previous, _mm_set1_epi8('0')), 9);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
}
#endif

// Which places after the first are handed on.
enum class After {
  all,
  // Only places that can begin a word: the byte before is no ASCII letter or
  // digit (a byte outside ASCII before still counts, the caller decides).
  wordStarts,
};

// A text to find, lower-case ASCII and not empty, with what every scan for
// it needs worked out once (for a query, not for every title).
class Needle {
 public:
  explicit Needle(std::string_view q)
      : q_(q),
        first_(static_cast<unsigned char>(q[0])),
        // For a letter, OR-ing 0x20 folds its capital onto it and nothing else.
        mask_(first_ >= 'a' && first_ <= 'z' ? 0x20 : 0) {
#if defined(__SSE2__)
    const auto second = static_cast<unsigned char>(q.size() > 1 ? q[1] : q[0]);
    firstWanted_ = _mm_set1_epi8(static_cast<char>(first_));
    firstFold_ = _mm_set1_epi8(static_cast<char>(mask_));
    secondWanted_ = _mm_set1_epi8(static_cast<char>(second));
    secondFold_ = _mm_set1_epi8(static_cast<char>(second >= 'a' && second <= 'z' ? 0x20 : 0));
#endif
  }

  std::string_view q_;
  unsigned char first_;
  unsigned char mask_;
#if defined(__SSE2__)
  __m128i firstWanted_;
  __m128i firstFold_;
  __m128i secondWanted_;
  __m128i secondFold_;
#endif
};

// Calls `visit(at)` for every place, in order, where s holds q, ASCII letters
// of s compared without case, found in place (no lowered copy of s), until
// `visit` returns true. Bytes outside ASCII never match, as in a copy of s
// with its ASCII letters lowered. With `After::wordStarts`, places after the
// first one visited are left out where the byte before is an ASCII letter or
// digit. Returns what it saw of the whole of s, so that a caller needs no
// second pass over it.
template <class Visit>
Bytes scanFolded(std::string_view s, const Needle& needle, Visit&& visit, After after = After::all) {
  const std::size_t n = s.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::string_view q = needle.q_;
  const std::string_view rest = q.substr(1);
  bool searching = q.size() <= n;
  const std::size_t last = searching ? n - q.size() : 0;
  // Set once a place was visited, when only word starts are wanted after it.
  bool wordStartsOnly = false;
  // A place whose first byte matches: checked whole, handed on.
  const auto candidate = [&](std::size_t at) {
    if (at > last) {
      searching = false;
    } else if (equalFoldedAt(s, at + 1, rest)) {
      if (visit(at)) searching = false;
      wordStartsOnly = after == After::wordStarts;
    }
  };
#if defined(__SSE2__)
  // Sixteen places at a time. The second byte of q, where there is one,
  // keeps false candidates rare: it is compared at the next place in the
  // same block (the block's last place is let through and checked whole).
  const bool two = q.size() > 1;
  __m128i all = _mm_setzero_si128();
  unsigned special = 0;
  // The 16 bytes at `data` are s's from `start` on; `valid` marks the places
  // not looked at before.
  const auto block = [&](const unsigned char* data, std::size_t start, unsigned valid) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    all = _mm_or_si128(all, a);
    if (_mm_movemask_epi8(a) != 0) special |= specialPairs(a) & valid;
    if (!searching) return;
    auto bits = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, needle.firstFold_), needle.firstWanted_))) &
                valid;
    if (two && bits != 0) {
      const auto seconds = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, needle.secondFold_), needle.secondWanted_)));
      bits &= (seconds >> 1) | 0x8000U;
    }
    if (bits == 0) return;
    // Inside words a one-letter q meets a candidate at nearly every other
    // place; once word starts are all that is wanted, they are picked here.
    const auto wordStarts = [&] { return ~asciiLetterOrDigitBefore(a, start > 0 ? bytes[start - 1] : 0); };
    if (wordStartsOnly) bits &= wordStarts();
    while (bits != 0 && searching) {
      const bool before = wordStartsOnly;
      candidate(start + static_cast<std::size_t>(__builtin_ctz(bits)));
      bits &= bits - 1;
      if (wordStartsOnly && !before) bits &= wordStarts();
    }
  };
  if (n < 16) {
    // Short texts through a padded copy, so no load reads past s.
    alignas(16) unsigned char padded[16] = {};
    if (n > 0) std::memcpy(padded, bytes, n);
    block(padded, 0, (1U << n) - 1);
  } else {
    for (std::size_t i = 0;; i += 16) {
      if (i + 16 >= n) {
        // The last block ends at the text's end, overlapping the one before.
        const std::size_t start = n - 16;
        block(bytes + start, start, (0xFFFFU << (i - start)) & 0xFFFFU);
        break;
      }
      block(bytes + i, i, 0xFFFFU);
    }
  }
  return {_mm_movemask_epi8(all) != 0, special != 0};
#else
  Bytes seen;
  for (std::size_t i = 0; i < n; ++i) {
    seen.nonAscii |= bytes[i] >= 0x80;
    seen.special |= (bytes[i] == 0xC4 || bytes[i] == 0xE2) && i + 1 < n && (bytes[i + 1] == 0xB0 || bytes[i + 1] == 0x84);
    const bool insideWord = wordStartsOnly && i > 0 && isAsciiLetterOrDigit(s[i - 1]);
    if (searching && (bytes[i] | needle.mask_) == needle.first_ && !insideWord) candidate(i);
  }
  return seen;
#endif
}

// The first place where s holds the needle, as scanFolded finds it.
inline std::size_t findFolded(std::string_view s, const Needle& needle) {
  std::size_t found = std::string_view::npos;
  scanFolded(s, needle, [&](std::size_t at) {
    found = at;
    return true;
  });
  return found;
}

inline bool startsWithFolded(std::string_view s, std::string_view q) {
  return q.size() <= s.size() && equalFoldedAt(s, 0, q);
}

// Whether s begins with "www.", its letters compared without case: four
// bytes at once.
inline bool startsWithWww(std::string_view s) {
  if (s.size() < 4) return false;
  std::uint32_t four = 0;
  std::memcpy(&four, s.data(), 4);
  std::uint32_t www = 0;
  std::memcpy(&www, "www.", 4);
  // The letters' 0x20 bits set (only "W" and "w" give "w"); the dot as is.
  const std::uint32_t fold = std::endian::native == std::endian::little ? 0x00202020U : 0x20202000U;
  return (four | fold) == www;
}

// The only characters outside ASCII whose lower case holds ASCII letters:
// "İ" (U+0130, to "i" and a combining dot) and the Kelvin sign (U+212A, to
// "k"). Whether s holds one.
bool lowersIntoAscii(std::string_view s);

// Whether every code point of s is ASCII, or one of the two characters whose
// composed form is ASCII: the Greek question mark (U+037E, to ";") and the
// Greek varia (U+1FEF, to "`"). Anything else keeps a character outside ASCII
// in the composed form, which no URL's host can contain.
bool composesToAscii(std::string_view s);

// The longest run of ASCII in s without ";" or "`".
std::string longestAsciiRun(std::string_view s);

}  // namespace sidebar::CommandSearch::detail
