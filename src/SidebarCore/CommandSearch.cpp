#include "SidebarCore/CommandSearch.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Defaults.hpp"
#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar::CommandSearch {
namespace {

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// s with its ASCII letters in lower case, into `out` (reused between calls);
// other bytes stay. Returns whether s is all ASCII, for which this is exactly
// Unicode's lower-casing.
bool lowerAsciiInto(std::string_view s, std::string& out) {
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

unsigned char foldAscii(unsigned char c) {
  return static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
}

// Whether s at `at` holds q with s's ASCII letters lowered; q is lower-case
// ASCII and fits.
bool equalFoldedAt(std::string_view s, std::size_t at, std::string_view q) {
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
std::size_t findFolded(std::string_view s, const Needle& needle) {
  std::size_t found = std::string_view::npos;
  scanFolded(s, needle, [&](std::size_t at) {
    found = at;
    return true;
  });
  return found;
}

bool startsWithFolded(std::string_view s, std::string_view q) {
  return q.size() <= s.size() && equalFoldedAt(s, 0, q);
}

// Whether s begins with "www.", its letters compared without case: four
// bytes at once.
bool startsWithWww(std::string_view s) {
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
// "k").
bool lowersIntoAscii(std::string_view s) {
  // One pass for both; their lead bytes are rare in most text.
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0, n = s.size(); i + 1 < n; ++i) {
    if (bytes[i] == 0xC4 && bytes[i + 1] == 0xB0) return true;
    if (bytes[i] == 0xE2 && i + 2 < n && bytes[i + 1] == 0x84 && bytes[i + 2] == 0xAA) return true;
  }
  return false;
}

// Whether every code point of s is ASCII, or one of the two characters whose
// composed form is ASCII: the Greek question mark (U+037E, to ";") and the
// Greek varia (U+1FEF, to "`"). Anything else keeps a character outside ASCII
// in the composed form, which no URL's host can contain.
bool composesToAscii(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else if (s.substr(i).starts_with("\xCD\xBE")) {
      i += 2;
    } else if (s.substr(i).starts_with("\xE1\xBF\xAF")) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// What follows "scheme://" in `url`, the first ":" ending the scheme; nothing
// when there is no such "://".
[[gnu::always_inline]] inline std::optional<std::string_view> afterSchemeSlashesInline(std::string_view url) {
  // Nearly every tab's address is an https one: eight bytes compared at once.
  if (url.size() >= 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, url.data(), 8);
    std::uint64_t https = 0;
    std::memcpy(&https, "https://", 8);
    if (eight == https) return url.substr(8);
  }
  // The scheme is short: its ":" is nearly always among the first sixteen
  // bytes; a loop here costs less than a call to find.
  std::size_t colon = 0;
#if defined(__SSE2__)
  if (url.size() >= 16) {
    const auto colons = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(url.data())), _mm_set1_epi8(':'))));
    colon = colons != 0 ? static_cast<std::size_t>(__builtin_ctz(colons)) : 16;
  }
#endif
  while (colon < url.size() && url[colon] != ':') ++colon;
  if (colon == url.size() || url.substr(colon + 1, 2) != "//") return std::nullopt;
  return url.substr(colon + 3);
}

// Whether the authority at the start of `rest` (what follows "scheme://")
// ends within its first 32 bytes, at a "/", "?" or "#", with no "@" before
// that: its host then begins it. Only those bytes are read, which are
// nearly always fetched with the address's first ones, where its path may
// not be.
[[gnu::always_inline]] inline bool shortAuthorityWithoutUserInline(std::string_view rest) {
  constexpr std::size_t reach = 32;
  if (rest.size() < reach) {
    const std::size_t end = rest.find_first_of("/?#");
    return end != std::string_view::npos && rest.substr(0, end).find('@') == std::string_view::npos;
  }
#if defined(__SSE2__)
  const auto* bytes = reinterpret_cast<const __m128i*>(rest.data());
  unsigned ends = 0;
  unsigned ats = 0;
  for (unsigned block = 0; block < 2; ++block) {
    const __m128i a = _mm_loadu_si128(bytes + block);
    const auto is = [&](__m128i x, char c) {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
    };
    // "/" (0x2F) and "?" (0x3F) are the two bytes that give "?" with 0x10 set.
    ends |= (is(_mm_or_si128(a, _mm_set1_epi8(0x10)), '?') | is(a, '#')) << (16 * block);
    ats |= is(a, '@') << (16 * block);
  }
  if (ends == 0) return false;
  return (ats & ((1U << __builtin_ctz(ends)) - 1)) == 0;
#else
  const std::size_t end = rest.substr(0, reach).find_first_of("/?#");
  return end != std::string_view::npos && rest.substr(0, end).find('@') == std::string_view::npos;
#endif
}

// The authority of `url` (what follows "scheme://", up to a "/", "?" or
// "#"), which holds its host (and a user's name and a port); empty when there
// is no "scheme://".
std::string_view authorityOf(std::string_view url) {
  const std::optional<std::string_view> rest = afterSchemeSlashesInline(url);
  if (!rest) return {};
  std::size_t end = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time while the address goes on that far.
  for (; end + 16 <= rest->size(); end += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest->data() + end));
    // "/" (0x2F) and "?" (0x3F) are the two bytes that give "?" with 0x10 set.
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(_mm_or_si128(a, _mm_set1_epi8(0x10)), _mm_set1_epi8('?')), _mm_cmpeq_epi8(a, _mm_set1_epi8('#')))));
    if (ends != 0) return rest->substr(0, end + static_cast<std::size_t>(__builtin_ctz(ends)));
  }
#endif
  while (end < rest->size() && (*rest)[end] != '/' && (*rest)[end] != '?' && (*rest)[end] != '#') ++end;
  return rest->substr(0, end);
}

// The two above out of line, for the less common callers.
std::optional<std::string_view> afterSchemeSlashes(std::string_view url) { return afterSchemeSlashesInline(url); }
bool shortAuthorityWithoutUser(std::string_view rest) { return shortAuthorityWithoutUserInline(rest); }

// The host of `url` found by its delimiters alone, as Url::parse reads it:
// after "scheme://" and any "user@", up to a port, path, query or fragment;
// an IP literal without its brackets. For a URL that parses this is its host;
// for one that does not it means nothing, so a match in it must be confirmed
// by parsing.
std::string_view hostByDelimiters(std::string_view url) {
  const std::optional<std::string_view> authority = afterSchemeSlashes(url);
  if (!authority) return {};
  // One pass over the authority: where it ends, where its first "@" is, and
  // the first ":" after that.
  const std::string_view rest = *authority;
  std::size_t end = rest.size();
  std::size_t hostBegin = 0;
  std::size_t port = std::string_view::npos;
  bool userInfo = false;
  // One run of places (bit i: rest[start + i]) of the authority's
  // delimiters; answers whether the authority ended in it.
  const auto delimiters = [&](std::size_t start, unsigned ends, unsigned ats, unsigned colons) {
    if (ends != 0) {
      const unsigned below = (1U << __builtin_ctz(ends)) - 1;
      end = start + static_cast<std::size_t>(__builtin_ctz(ends));
      ats &= below;
      colons &= below;
    }
    if (ats != 0 && !userInfo) {
      userInfo = true;
      const unsigned at = static_cast<unsigned>(__builtin_ctz(ats));
      hostBegin = start + at + 1;
      port = std::string_view::npos;
      colons &= ~((2U << at) - 1);
    }
    if (colons != 0 && port == std::string_view::npos) port = start + static_cast<std::size_t>(__builtin_ctz(colons));
    return ends != 0;
  };
#if defined(__SSE2__)
  const auto* bytes = reinterpret_cast<const unsigned char*>(rest.data());
  const auto block = [&](const unsigned char* data, std::size_t start, unsigned valid) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const auto is = [&](char c) {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(c)))) & valid;
    };
    return delimiters(start, is('/') | is('?') | is('#'), is('@'), is(':'));
  };
  if (rest.size() < 16) {
    alignas(16) unsigned char padded[16] = {};
    if (!rest.empty()) std::memcpy(padded, bytes, rest.size());
    block(padded, 0, (1U << rest.size()) - 1);
  } else {
    for (std::size_t i = 0;; i += 16) {
      if (i + 16 >= rest.size()) {
        const std::size_t start = rest.size() - 16;
        block(bytes + start, start, (0xFFFFU << (i - start)) & 0xFFFFU);
        break;
      }
      if (block(bytes + i, i, 0xFFFFU)) break;
    }
  }
#else
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (delimiters(i, c == '/' || c == '?' || c == '#', c == '@', c == ':')) break;
  }
#endif
  const std::string_view host = rest.substr(hostBegin, end - hostBegin);
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    return close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
  }
  return port == std::string_view::npos ? host : rest.substr(hostBegin, port - hostBegin);
}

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

// Whether the code point that ends right before `offset` in plain text s is
// a letter or a number.
bool isLetterOrNumberBefore(std::string_view s, std::size_t offset) {
  const auto last = static_cast<unsigned char>(s[offset - 1]);
  if (last < 0x80) return isAsciiLetterOrDigit(static_cast<char>(last));
  // Text too long for ICU's offsets is never plain; its answer is not used.
  if (offset > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  auto i = static_cast<int32_t>(offset);
  UChar32 c = 0;
  U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, i, c);
  return c >= 0 && isLetterOrNumber(c);
}

// What one pass over a text found of a needle at the places that can give
// the best scores: its first place and the places where a word begins, read
// as in plain text, and whether that reading holds for the text as it is.
struct Starts {
  // The needle at the first place.
  bool prefix = false;
  // The needle at a later place whose code point before is no letter or
  // number.
  bool word = false;
  // Whether the answer may differ from the whole rule's: a place of the
  // needle's first bytes has a byte outside ASCII among the two before it,
  // or the place found has one right after the needle, or the text holds İ
  // or the Kelvin sign. Never set for ASCII text.
  bool unsure = false;
};

// The needle's beginnings in s, ASCII letters compared without case, found
// in place, in one pass over s. s must be at least as long as the needle.
//
// Where `unsure` is not set the answer is the whole rule's, even for text
// that is not plain: bytes outside ASCII can change what a character or a
// word is only next to them. An ASCII letter or digit with an ASCII byte
// before it is a character of its own (no mark joins ASCII to ASCII; only a
// prepended mark, outside ASCII, joins what follows it), so a place after
// one begins no word; a place after an ASCII byte that is none begins one
// when the byte before that is ASCII too; and the needle ends between
// characters when an ASCII byte follows it. Lower-casing and composing make
// ASCII only from ASCII but for İ and the Kelvin sign (and ";" and "`",
// which a folded needle does not hold).
[[gnu::always_inline]] inline Starts scanStarts(std::string_view s, const Needle& needle) {
  Starts out;
  const std::size_t n = s.size();
  const std::string_view q = needle.q_;
  const std::string_view rest = q.substr(1);
  const std::size_t last = n - q.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  // Whether the needle is at `at`, where its first byte is, and begins a
  // word or the text there. Nothing better than the first such place can
  // follow it.
  const auto begins = [&](std::size_t at) {
    if (at > last || !equalFoldedAt(s, at + 1, rest)) return false;
    const bool found = at == 0 ? (out.prefix = true)
                               : (out.word = bytes[at - 1] < 0x80 || !isLetterOrNumberBefore(s, at));
    if (found && at < last && bytes[at + q.size()] >= 0x80) out.unsure = true;
    return found;
  };
#if defined(__SSE2__)
  const bool two = q.size() > 1;
  unsigned special = 0;
  bool done = false;
  // One block of sixteen places, the first at `start`; `valid` marks the
  // places not looked at before.
  const auto block = [&](const unsigned char* data, std::size_t start, unsigned valid) __attribute__((always_inline)) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const auto outside = static_cast<unsigned>(_mm_movemask_epi8(a));
    if ((outside & valid) != 0) special |= specialPairs(a) & valid;
    if (done) return;
    auto bits = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, needle.firstFold_), needle.firstWanted_))) &
                valid;
    if (two && bits != 0) {
      bits &= (static_cast<unsigned>(_mm_movemask_epi8(
                   _mm_cmpeq_epi8(_mm_or_si128(a, needle.secondFold_), needle.secondWanted_))) >>
               1) |
              0x8000U;
    }
    if (bits == 0) return;
    // The places with a byte outside ASCII one or two before them.
    unsigned carried = 0;
    if (start >= 1 && bytes[start - 1] >= 0x80) carried |= 3U;
    if (start >= 2 && bytes[start - 2] >= 0x80) carried |= 1U;
    if ((outside | carried) != 0 && (bits & ((outside << 1) | (outside << 2) | carried)) != 0) out.unsure = true;
    // A word begins only after no ASCII letter or digit: with a one-letter
    // needle inside words most places are passed over here. (A byte
    // outside ASCII before is let through and its code point asked.)
    bits &= ~asciiLetterOrDigitBefore(a, start > 0 ? bytes[start - 1] : 0);
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t at = start + static_cast<std::size_t>(__builtin_ctz(bits));
      if (at > last || begins(at)) {
        done = true;
        return;
      }
    }
  };
  if (n < 16) {
    // Through a padded copy, so that no load reads past s.
    alignas(16) unsigned char padded[16] = {};
    std::memcpy(padded, bytes, n);
    block(padded, 0, (1U << n) - 1);
  } else {
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) block(bytes + i, i, 0xFFFFU);
    // The last block ends at the text's end, overlapping the one before.
    block(bytes + n - 16, n - 16, (0xFFFFU << (i - (n - 16))) & 0xFFFFU);
  }
  if (special != 0) out.unsure = true;
#else
  bool done = false;
  for (std::size_t i = 0; i < n; ++i) {
    if ((bytes[i] == 0xC4 || bytes[i] == 0xE2) && i + 1 < n && (bytes[i + 1] == 0xB0 || bytes[i + 1] == 0x84)) {
      out.unsure = true;
    }
    if (done || (bytes[i] | needle.mask_) != needle.first_) continue;
    if ((i >= 1 && bytes[i - 1] >= 0x80) || (i >= 2 && bytes[i - 2] >= 0x80)) out.unsure = true;
    if (i > 0 && isAsciiLetterOrDigit(s[i - 1])) continue;
    done = i > last || begins(i);
  }
#endif
  return out;
}

// Whether every code point of s is a letter or a number.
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

// The longest run of ASCII in s without ";" or "`".
std::string longestAsciiRun(std::string_view s) {
  std::string_view longest;
  for (std::size_t begin = 0; begin < s.size();) {
    std::size_t end = begin;
    while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80 && s[end] != ';' && s[end] != '`') ++end;
    if (end - begin > longest.size()) longest = s.substr(begin, end - begin);
    begin = end + 1;
  }
  return std::string(longest);
}

// How a lower-cased title or host meets the query.
enum class Match { none, prefix, word, inside };

// Scores nodes against one query. Text is compared as a user reads it
// (Base/Text: canonically equivalent spellings match, matches fall between
// characters), but the Unicode machinery runs only where plain bytes could
// give another answer:
//
// - A title that lacks a run of ASCII of the query (ASCII letters compared
//   without case) cannot match: lower-casing and composing make ASCII only
//   from ASCII, except for İ and the Kelvin sign (looked for) and two Greek
//   characters that compose to ";" and "`" (left out of the run), and a run
//   of ASCII in composed text is one in the text. With an ASCII query a
//   plain title needs no lower-casing either: the query meets its lower case
//   where it meets the copy with ASCII letters lowered.
// - A plain query in plain text is found by bytes; a word begins with it
//   where the code point before it is no letter or number.
// - A host is read by its delimiters first, and the URL is parsed only when
//   that host would change the score.
class Matcher {
 public:
  // `q`: the trimmed, lower-cased text, not empty.
  explicit Matcher(std::string q)
      : q_(std::move(q)),
        wwwQ_("www." + q_),
        folded_(isAscii(q_) && q_.find_first_of(";`") == std::string::npos),
        plain_(isPlain(q_)),
        asciiPart_(folded_ ? q_ : plain_ ? longestAsciiRun(q_) : std::string()),
        part_(asciiPart_.empty() ? std::nullopt : std::optional<Needle>(std::in_place, asciiPart_)),
        wordLike_(isAllLettersOrNumbers(q_)),
        // A host ends before the first "/", "?" or "#" of its address.
        hostPossible_(composesToAscii(q_) && q_.find_first_of("/?#") == std::string::npos) {}

  // 0 to 3, lower is better; nothing when the node does not match. With
  // `wantWord` false a score of 1, with `wantHost` false one of 2, with
  // `wantInside` false one of 3, would be dropped anyway: such a score may
  // come back as nothing, so that the host is read (and the URL parsed), and
  // a title looked through, only where it could still count.
  std::optional<int> score(const Node& node, bool wantWord = true, bool wantHost = true, bool wantInside = true) {
    if (!wantWord && !wantHost && !wantInside && folded_) {
      // Only a title that begins with q can still count: most titles are
      // answered by their first place alone.
      const Begins begins = titleBegins(node.title);
      if (begins != Begins::unsure) return begins == Begins::yes ? std::optional<int>(0) : std::nullopt;
    }
    const Match title = titleMatch(node.title);
    if (title == Match::prefix) return 0;
    if (title == Match::word) return 1;
    if (!wantHost && !wantInside) return std::nullopt;
    const Match host = hostMatch(node.url, title == Match::inside || !wantInside);
    if (host == Match::prefix) return 2;
    if (title == Match::inside || host == Match::inside) return 3;
    return std::nullopt;
  }

  // Whether q is ASCII without ";" or "`", so that startScore can answer.
  bool folded() const { return folded_; }
  const std::string& query() const { return q_; }

  // score without wantInside, with wantWord, for a folded q: 0 to 2 where
  // only a beginning counts (of the title, of a word, with `wantHost` of the
  // host), nothing otherwise. This is what the walk asks of nearly every
  // node once the matches inside titles have filled their ranks, so it is
  // kept lean: a title is answered from one pass over its bytes where that
  // pass is the whole rule, a host from the bytes after the scheme. Out of
  // line, so that the walk around it stays small for every other query.
  [[gnu::noinline]] std::optional<int> startScore(const Node& node, bool wantHost) {
    const std::string_view title = node.title;
    // Where the bytes do not settle it, score decides (a score of 3 it may
    // give counts as none here).
    if (title.size() < q_.size()) return score(node, true, wantHost, false);
    const Starts starts = scanStarts(title, *part_);
    // Plain text is read right from its bytes, wherever they lie.
    if (starts.unsure && !isPlain(title)) return score(node, true, wantHost, false);
    if (starts.prefix) return 0;
    // A q that holds a character other than a letter or number begins no
    // word (words are made of those alone): found after one, it is only
    // inside the title, which counts as nothing here.
    if (starts.word && wordLike_) return 1;
    if (wantHost && hostMayBegin(node.url)) return score(node, true, wantHost, false);
    return std::nullopt;
  }

 private:
  enum class Begins { no, yes, unsure };

  // Whether the title begins with q, for a folded q, from its bytes alone:
  // with q not at its first place nor İ or the Kelvin sign in it, no
  // lower-casing or composing makes it begin with q (see titleMatch);
  // unsure where the whole rule has to decide.
  Begins titleBegins(std::string_view title) const {
    bool first = false;
    const Bytes seen = scanFolded(title, *part_, [&](std::size_t place) {
      first = place == 0;
      return true;
    });
    if (seen.special) return Begins::unsure;
    if (!first) return Begins::no;
    return seen.nonAscii ? Begins::unsure : Begins::yes;
  }

  // Most titles are answered in place: a title without the ASCII part of q
  // is passed over in one pass, and a plain one is matched against an ASCII
  // q in place. Only the rest are lower-cased into scratch.
  Match titleMatch(std::string_view title) {
    if (part_) {
      // One pass finds the first place of the ASCII part and, for a folded q
      // that can begin a word, the first place where it does.
      std::size_t at = std::string_view::npos;
      Match folded = Match::none;
      const Bytes seen = scanFolded(title, *part_, [&](std::size_t place) {
        if (at == std::string_view::npos) {
          at = place;
          folded = place == 0 ? Match::prefix : Match::inside;
          if (place == 0 || !folded_ || !wordLike_) return true;
        }
        if (isLetterOrNumberBefore(title, place)) return false;
        folded = Match::word;
        return true;
      }, After::wordStarts);
      if (at == std::string_view::npos && (!seen.nonAscii || !seen.special || !lowersIntoAscii(title))) {
        return Match::none;
      }
      // Only meant for plain text, which an ASCII title is.
      if (folded_ && at != std::string_view::npos && (!seen.nonAscii || isPlain(title))) return folded;
    }
    if (!lowerAsciiInto(title, title_)) title_ = base::lowercased(title);
    if (plain_ && isPlain(title_)) return plainMatch(title_);
    return unicodeTitleMatch(title_);
  }

  // q and t plain, t lower-cased (or, for an ASCII q, with its ASCII letters
  // lowered).
  Match plainMatch(std::string_view t) const {
    std::size_t at = t.find(q_);
    if (at == std::string_view::npos) return Match::none;
    if (at == 0) return Match::prefix;
    for (; wordLike_ && at != std::string_view::npos; at = t.find(q_, at + 1)) {
      if (!isLetterOrNumberBefore(t, at)) return Match::word;
    }
    return Match::inside;
  }

  Match unicodeTitleMatch(std::string_view t) const {
    // A title that begins with q, or has a word that does, contains q: words
    // are split between characters, and composition never joins across a
    // character boundary. So the cheap test comes first.
    if (!base::contains(t, q_)) return Match::none;
    if (base::hasPrefix(t, q_)) return Match::prefix;
    for (const auto& word : base::words(t)) {
      if (base::hasPrefix(word, q_)) return Match::word;
    }
    return Match::inside;
  }

  // Whether the URL's host may begin with q, or with "www." and q, for a
  // folded q: false only where it does not, most often known from the
  // address's first bytes.
  [[gnu::always_inline]] bool hostMayBegin(const std::optional<std::string>& url) {
    if (!url || !hostPossible_) return false;
    const std::optional<std::string_view> rest = afterSchemeSlashesInline(*url);
    if (!rest) return false;
    // Only q's first byte is compared here.
    const auto beginsLikeQ = [&](std::string_view s) {
      return !s.empty() && (static_cast<unsigned char>(s[0]) | part_->mask_) == part_->first_;
    };
    return rest->starts_with('[') || beginsLikeQ(*rest) || (startsWithWww(*rest) && beginsLikeQ(rest->substr(4))) ||
           !shortAuthorityWithoutUserInline(*rest);
  }

  // prefix: the URL's host begins with q, or with "www." and q; inside: it
  // contains q; none otherwise, and when the node has no URL or the URL has
  // no host. When the title already contains q, "inside" would change
  // nothing and may be answered as none.
  Match hostMatch(const std::optional<std::string>& url, bool titleInside) {
    if (!url || !hostPossible_) return Match::none;
    // A host is a part of its address: where q could count anywhere in the
    // host, one pass over the whole address without finding q answers, at
    // less cost than finding the host first.
    // (A one-letter q is in nearly every address.)
    if (folded_ && !titleInside && q_.size() > 1 && findFolded(*url, *part_) == std::string_view::npos) {
      return Match::none;
    }
    // Where only a host that begins with q counts (q ASCII): the host begins
    // right after "scheme://" unless a user's name comes first
    // ("user@host") or it is an address in brackets ("[::1]"), and what
    // begins with the host begins with q when the host does. Most addresses
    // are answered from their first bytes, without finding where the host
    // ends.
    if (folded_ && titleInside) {
      const std::optional<std::string_view> rest = afterSchemeSlashes(*url);
      if (!rest) return Match::none;
      if (!rest->starts_with('[') && !startsWithFolded(*rest, q_) &&
          !(startsWithWww(*rest) && startsWithFolded(rest->substr(4), q_)) && shortAuthorityWithoutUser(*rest)) {
        return Match::none;
      }
    }
    const Match guess = hostMatchIn(hostByDelimiters(*url), !titleInside);
    if (guess == Match::none) return Match::none;
    const std::optional<std::string> host = base::Url::hostOf(*url);
    if (!host) return Match::none;
    return hostMatchIn(*host, !titleInside);  // a URL that parses is ASCII
  }

  // `h` as it stands in the URL; its ASCII letters count in lower case.
  // Without `wantInside`, a host that only contains q is answered as none.
  Match hostMatchIn(std::string_view h, bool wantInside) {
    if (folded_) {
      if (startsWithFolded(h, q_) || (startsWithWww(h) && startsWithFolded(h.substr(4), q_))) return Match::prefix;
      if (!wantInside) return Match::none;
      return findFolded(h, *part_) != std::string_view::npos ? Match::inside : Match::none;  // q is the ASCII part
    }
    lowerAsciiInto(h, host_);
    if (base::hasPrefix(host_, q_) || base::hasPrefix(host_, wwwQ_)) return Match::prefix;
    return wantInside && base::contains(host_, q_) ? Match::inside : Match::none;
  }

  std::string q_;
  std::string wwwQ_;
  // q is ASCII without ";" or "`".
  bool folded_;
  bool plain_;
  // A part of q that every matching title holds, ASCII letters compared
  // without case: q itself when folded, else, when q is plain (so composed),
  // its longest run of ASCII; empty when there is none.
  std::string asciiPart_;
  std::optional<Needle> part_;
  // Every code point of q is a letter or number, so a word can begin with q.
  bool wordLike_;
  // Some host could contain q: q composes to ASCII and holds no "/", "?" or "#".
  bool hostPossible_;
  // Scratch space, reused for every node of one query.
  std::string title_;
  std::string host_;
};

struct Candidate {
  const Node* node;
  // The index of the Space it came from; -1 for a favorite.
  int space;
  bool current;
  int score;

  // Lower ranks first: by score, then the current Space before the others.
  std::size_t rank() const { return static_cast<std::size_t>(score * 2 + (current ? 0 : 1)); }
  // Two matches with one key are one row: the node's address, or its id when
  // it has none.
  std::string_view key() const { return node->url ? std::string_view(*node->url) : std::string_view(node->id); }
};

// The matches in rank order (a stable sort: candidates of one rank keep the
// order they came in), the first of each key kept, the first `limit` of them.
//
// Kept as it goes, in little memory: each rank holds only its first `limit`
// matches of distinct keys. That loses nothing: a match that comes after
// `limit` others of distinct keys in its own rank, or in any rank before its
// own, follows at least `limit` distinct keys in the whole order, so it would
// be cut anyway.
class Ranking {
 public:
  explicit Ranking(std::size_t limit) : limit_(limit) {}

  // The worst score a match of the current Space, or of another, could
  // still be kept with: below the first rank that holds `limit`. -1 when
  // none could.
  int worstKept(bool current) const { return worst_[current ? 0 : 1]; }
  // Whether no later match could be kept at all.
  bool done() const { return (full_ & 1U) != 0; }

  void add(const Candidate& match) {
    auto& rank = ranks_[match.rank()];
    if (rank.size() >= limit_) return;
    const std::string_view key = match.key();
    if (std::any_of(rank.begin(), rank.end(), [&](const Candidate& other) { return other.key() == key; })) return;
    rank.push_back(match);
    if (rank.size() >= limit_) filled(match.rank());
  }

  std::vector<Candidate> best() const {
    std::vector<Candidate> kept;
    std::unordered_set<std::string_view> seen;
    for (const auto& rank : ranks_) {
      for (const Candidate& match : rank) {
        if (kept.size() >= limit_) return kept;
        if (seen.insert(match.key()).second) kept.push_back(match);
      }
    }
    return kept;
  }

 private:
  // Notes that `rank` holds `limit` matches. worstKept is asked for every
  // node, so it is worked out here, when it changes.
  [[gnu::noinline]] void filled(std::size_t rank) {
    full_ |= 1U << rank;
    const int firstFull = __builtin_ctz(full_);
    for (const int other : {0, 1}) worst_[other] = firstFull <= other ? -1 : std::min(3, (firstFull - 1 - other) / 2);
  }

  std::size_t limit_;
  std::array<std::vector<Candidate>, 8> ranks_;  // scores 0 to 3, current Space or not
  unsigned full_ = 0;                            // bit r: rank r holds `limit`
  std::array<int, 2> worst_ = {3, 3};            // worstKept for the current Space and the others
};

// How many nodes ahead of the one being scored the walk asks for a node's
// title and address. A layout of thousands of tabs does not stay in the
// nearer caches, and scoring one node is a long chain of dependent steps:
// without the hint each title and address would be waited for in turn.
constexpr std::size_t prefetchAhead = 8;

// Asks for a title's or an address's first bytes: the cache line of its
// first byte and the next one, which a text that starts late in its line
// runs into. Only a hint: a line past the text's end is never read.
inline void fetchEarly(const std::string& text) {
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  __builtin_prefetch(reinterpret_cast<const void*>(begin));
  __builtin_prefetch(reinterpret_cast<const void*>(begin + 63));
}

// The tabs of `nodes` handed to `fn` in the order of tree::forEachTab, with
// the text of nodes a little ahead fetched early, until `fn` answers false;
// answers whether it never did.
template <class Fn>
bool forEachTabFetchingAhead(std::span<const Node> nodes, Fn&& fn) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i + prefetchAhead < nodes.size()) {
      const Node& ahead = nodes[i + prefetchAhead];
      fetchEarly(ahead.title);
      if (ahead.url) fetchEarly(*ahead.url);
      // A folder's or split's tabs live apart: their nodes first, their
      // text once those have come (half the distance on).
      if (!ahead.children.empty()) __builtin_prefetch(ahead.children.data());
    }
    if (i + prefetchAhead / 2 < nodes.size()) {
      const Node& ahead = nodes[i + prefetchAhead / 2];
      if (!ahead.children.empty()) {
        const Node& first = ahead.children.front();
        __builtin_prefetch(first.title.data());
        if (first.url) __builtin_prefetch(first.url->data());
      }
    }
    const Node& node = nodes[i];
    if (!(node.isTab() ? fn(node) : forEachTabFetchingAhead(node.children, fn))) return false;
  }
  return true;
}

// A summary's bits for one candidate (see Summary): which ASCII letters and
// digits may begin a word of its title, its title's first byte, the bytes
// its host may begin with, and where those cannot be trusted.
namespace bits {
// Bits 0 to 35: a word of the title may begin with that letter (a to z) or
// digit (0 to 9), its case folded.
constexpr unsigned titleFirstShift = 36;  // 7 bits: the title's first byte, folded; 0 when none or not ASCII
constexpr unsigned hostFirstShift = 43;   // 7 bits: the host's first byte, folded; 0 when none
constexpr unsigned hostAfterWwwShift = 50;  // 7 bits: the byte after a host's "www.", folded; 0 when none
// The title holds İ or the Kelvin sign, whose lower case is ASCII: only
// reading it tells.
constexpr std::uint64_t titleUnsure = std::uint64_t{1} << 62;
// The host is not known from the address's first bytes.
constexpr std::uint64_t hostUnsure = std::uint64_t{1} << 63;

// The bit of an ASCII letter or digit among the word starts; none for any
// other byte.
constexpr std::uint64_t wordStart(unsigned char c) {
  if (c >= 'a' && c <= 'z') return std::uint64_t{1} << (c - 'a');
  if (c >= 'A' && c <= 'Z') return std::uint64_t{1} << (c - 'A');
  if (c >= '0' && c <= '9') return std::uint64_t{1} << (26 + c - '0');
  return 0;
}

// wordStart of every byte, looked up rather than worked out for each of
// the many word starts of a layout's titles.
inline constexpr std::array<std::uint64_t, 256> wordStarts = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = wordStart(static_cast<unsigned char>(c));
  return table;
}();

inline std::uint64_t byteAt(unsigned shift, unsigned char c) {
  return c < 0x80 ? std::uint64_t{foldAscii(c)} << shift : 0;
}

constexpr unsigned char byteOf(std::uint64_t b, unsigned shift) { return static_cast<unsigned char>((b >> shift) & 0x7F); }
}  // namespace bits

// Whether the code point that ends right before `end` in `bytes` is
// certainly no prepended mark (a character that joins what follows it):
// there is none, or it is ASCII or a two-byte code point below U+0600, where
// no prepended mark is.
inline bool noPrependedMarkBefore(const unsigned char* bytes, std::size_t end) {
  if (end == 0 || bytes[end - 1] < 0x80) return true;
  return end >= 2 && (bytes[end - 1] & 0xC0) == 0x80 && bytes[end - 2] >= 0xC2 && bytes[end - 2] <= 0xD7;
}

// Letters and numbers among the plain two-byte code points (U+0080 to
// U+07FF), bit c: each is a character of its own, and stays a letter or
// number of its own when lower-cased and composed.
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

// The title's part of its bits. An ASCII letter or digit is taken for a
// word's start unless a letter or number of its own certainly ends right
// before it (letterOfItsOwnBefore): a query of ASCII found there in the
// title's lower-cased, composed form is the same ASCII in the title (but for
// İ and the Kelvin sign, which mark the title unsure), with the same
// character before it.
std::uint64_t titleBits(std::string_view title) {
  std::uint64_t out = 0;
  const std::size_t n = title.size();
  if (n == 0) return out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  out |= bits::byteAt(bits::titleFirstShift, bytes[0]);
#if defined(__SSE2__)
  unsigned special = 0;
  // Up to 64 bytes at a time: first the places of their ASCII letters and
  // digits and of their bytes outside ASCII, a block of 16 at a time, then
  // one pass over the word starts among them (one loop, not one a block,
  // whose ends a processor cannot foresee).
  for (std::size_t chunk = 0; chunk < n; chunk += 64) {
    const std::size_t length = std::min<std::size_t>(64, n - chunk);
    std::uint64_t alnum = 0;
    std::uint64_t outside = 0;
    // The 16 bytes at `data` hold the chunk's from `at` on, of which bits
    // `skip` and up are new.
    const auto block = [&](const unsigned char* data, std::size_t at, unsigned skip) __attribute__((always_inline)) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(a));
      if (high != 0) special |= specialPairs(a);
      const auto atMost = [](__m128i x, char top) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x); };
      const __m128i letter = atMost(_mm_sub_epi8(_mm_or_si128(a, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
      const __m128i digit = atMost(_mm_sub_epi8(a, _mm_set1_epi8('0')), 9);
      const auto letters = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
      alnum |= std::uint64_t{(letters >> skip) << skip} << at;
      outside |= std::uint64_t{(high >> skip) << skip} << at;
    };
    if (length < 16) {
      // Through a padded copy, so that no load reads past the text.
      alignas(16) unsigned char padded[16] = {};
      std::memcpy(padded, bytes + chunk, length);
      block(padded, 0, 0);
    } else {
      std::size_t at = 0;
      for (; at + 16 <= length; at += 16) block(bytes + chunk + at, at, 0);
      // The rest in a block that ends at the chunk's end, overlapping.
      if (at < length) block(bytes + chunk + length - 16, length - 16, static_cast<unsigned>(at - (length - 16)));
    }
    // The bytes before the chunk.
    const unsigned char before = chunk >= 1 ? bytes[chunk - 1] : 0;
    const unsigned char twoBefore = chunk >= 2 ? bytes[chunk - 2] : 0;
    std::uint64_t starts = alnum & ~((alnum << 1) | (isAsciiLetterOrDigit(static_cast<char>(before)) ? 1U : 0U));
    // Where a byte outside ASCII is one or two before a place, the
    // characters there are asked (the places after an ASCII letter or
    // digit as well, which a prepended mark before may join).
    std::uint64_t near = (outside << 1) | (outside << 2) | (before >= 0x80 ? 3U : 0U) | (twoBefore >= 0x80 ? 1U : 0U);
    for (std::uint64_t asked = alnum & near; asked != 0; asked &= asked - 1) {
      const auto place = static_cast<unsigned>(__builtin_ctzll(asked));
      const std::uint64_t bit = std::uint64_t{1} << place;
      starts = letterOfItsOwnBefore(bytes, chunk + place) ? starts & ~bit : starts | bit;
    }
    for (; starts != 0; starts &= starts - 1) out |= bits::wordStarts[bytes[chunk + __builtin_ctzll(starts)]];
  }
  if (special != 0) out |= bits::titleUnsure;
#else
  for (std::size_t i = 0; i < n; ++i) {
    if ((bytes[i] == 0xC4 || bytes[i] == 0xE2) && i + 1 < n && (bytes[i + 1] == 0xB0 || bytes[i + 1] == 0x84)) {
      out |= bits::titleUnsure;
    }
    if (i == 0 || !letterOfItsOwnBefore(bytes, i)) out |= bits::wordStart(bytes[i]);
  }
#endif
  return out;
}

// The host's part of its bits: the bytes that Matcher::hostMayBegin looks
// at, read once.
std::uint64_t hostBits(const std::optional<std::string>& url) {
  if (!url) return 0;
  const std::optional<std::string_view> rest = afterSchemeSlashesInline(*url);
  if (!rest) return 0;
  if (rest->starts_with('[') || !shortAuthorityWithoutUserInline(*rest)) return bits::hostUnsure;
  std::uint64_t out = bits::byteAt(bits::hostFirstShift, static_cast<unsigned char>((*rest)[0]));
  if (startsWithWww(*rest) && rest->size() > 4) {
    out |= bits::byteAt(bits::hostAfterWwwShift, static_cast<unsigned char>((*rest)[4]));
  }
  return out;
}

// What a walk with a summary asks of every candidate: whether it may score
// `worst` or better for a folded query whose first byte is `first`, an ASCII
// letter or digit (lower case).
class Skim {
 public:
  explicit Skim(unsigned char first)
      : first_(first),
        word_(bits::wordStart(first) | bits::titleUnsure),
        host_(word_ | bits::hostUnsure) {}

  // The first index from `i` on, before `end`, whose bits may score
  // `worst` or better; `end` when none does.
  std::size_t next(const std::uint64_t* bits, std::size_t i, std::size_t end, int worst) const {
    switch (worst) {
      case 0:
        while (i < end && !may(bits[i], 0)) ++i;
        return i;
      case 1:
        while (i < end && (bits[i] & word_) == 0) ++i;
        return i;
      case 2:
        while (i < end && !may(bits[i], 2)) ++i;
        return i;
      default:
        return worst > 2 ? i : end;
    }
  }

  bool may(std::uint64_t b, int worst) const {
    switch (worst) {
      case 0:
        return (b & bits::titleUnsure) != 0 || bits::byteOf(b, bits::titleFirstShift) == first_;
      case 1:
        return (b & word_) != 0;
      case 2:
        return (b & host_) != 0 || bits::byteOf(b, bits::hostFirstShift) == first_ ||
               bits::byteOf(b, bits::hostAfterWwwShift) == first_;
      default:
        return worst > 2;
    }
  }

 private:
  unsigned char first_;
  std::uint64_t word_;
  std::uint64_t host_;
};

// The pairs of adjacent bytes a block of candidates holds in its titles and
// hosts, so that a walk passes over a block where the text cannot be (a
// query of rare letters, a typo: most blocks hold none of its pairs). A byte
// is taken by its class: an ASCII letter (either case) or digit its own, the
// other ASCII bytes in 27 classes, every byte outside ASCII, and the text's
// end, in one. Bit b of row a: some text holds a byte of class a followed by
// one of class b.
//
// A folded query (ASCII without ";" or "`") found in a lower-cased, composed
// title or in a host is found in its bytes with their ASCII letters lowered,
// so every pair of the query's bytes is among the text's: lower-casing and
// composing make ASCII only from ASCII but for İ and the Kelvin sign (whose
// titles give their lower case's pairs as well) and ";" and "`" (which a
// folded query does not hold), and never set two ASCII bytes side by side
// that were apart. A host is part of its address's authority, whose pairs
// are taken.
namespace pairs {
constexpr unsigned outside = 63;  // a byte outside ASCII, or the text's end

// A byte's class: an ASCII letter's place in the alphabet, 26 to 35 for a
// digit, 36 to 51 for the other ASCII bytes (by their low four bits), and
// `outside`.
constexpr std::uint8_t classOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(26 + c - '0');
  if (c < 0x80) return static_cast<std::uint8_t>(36 + (c & 15));
  return outside;
}

inline constexpr std::array<std::uint8_t, 256> classes = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = classOf(static_cast<unsigned char>(c));
  return table;
}();

#if defined(__SSE2__)
// classOf for sixteen bytes at once.
inline __m128i classesOf(__m128i a) {
  const auto atMost = [](__m128i x, char top) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x); };
  const auto choose = [](__m128i where, __m128i x, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(where, x), _mm_andnot_si128(where, otherwise));
  };
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(a, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i digit = _mm_sub_epi8(a, _mm_set1_epi8('0'));
  const __m128i ascii = _mm_cmpgt_epi8(a, _mm_set1_epi8(-1));
  __m128i c = choose(ascii, _mm_add_epi8(_mm_and_si128(a, _mm_set1_epi8(15)), _mm_set1_epi8(36)),
                     _mm_set1_epi8(static_cast<char>(outside)));
  c = choose(atMost(digit, 9), _mm_add_epi8(digit, _mm_set1_epi8(26)), c);
  return choose(atMost(letter, 25), letter, c);
}
#endif

using Set = std::array<std::uint64_t, 64>;

// The pairs of a block while it is made: a byte a pair, so that marking one
// is a plain store (setting bits would read each word before writing it, a
// chain that costs more than the rest of the summary); packed into a Set
// once the block is whole.
class Marks {
 public:
  // Marks the pairs of s, its last byte followed by the end. Marking a pair
  // twice changes nothing, so blocks may overlap.
  void add(std::string_view s) {
    const std::size_t n = s.size();
    if (n == 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
#if defined(__SSE2__)
    // Fifteen pairs from a block of sixteen bytes.
    const auto block = [&](const unsigned char* data) {
      const __m128i c = classesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)));
      const __m128i next = _mm_srli_si128(c, 1);
      const __m128i zero = _mm_setzero_si128();
      alignas(16) std::uint16_t places[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(places),
                      _mm_or_si128(_mm_slli_epi16(_mm_unpacklo_epi8(c, zero), 6), _mm_unpacklo_epi8(next, zero)));
      _mm_store_si128(reinterpret_cast<__m128i*>(places + 8),
                      _mm_or_si128(_mm_slli_epi16(_mm_unpackhi_epi8(c, zero), 6), _mm_unpackhi_epi8(next, zero)));
      for (int i = 0; i < 15; ++i) marks_[places[i]] = 1;
    };
    if (n < 16) {
      // Through a copy padded with a byte outside ASCII: the pair after
      // the last byte is its end.
      alignas(16) unsigned char padded[16];
      std::memset(padded, 0x80, sizeof padded);
      std::memcpy(padded, bytes, n);
      block(padded);
      return;
    }
    for (std::size_t at = 0; at + 16 <= n; at += 15) block(bytes + at);
    block(bytes + n - 16);
#else
    for (std::size_t i = 0; i + 1 < n; ++i) marks_[classes[bytes[i]] << 6 | classes[bytes[i + 1]]] = 1;
#endif
    marks_[classes[bytes[n - 1]] << 6 | outside] = 1;
  }

  // The pairs marked since the last call, as bits; the marks are cleared.
  Set take() {
    Set set{};
    for (std::size_t row = 0; row < 64; ++row) {
      std::uint64_t bits = 0;
#if defined(__SSE2__)
      // Sixteen marks at a time: each is 0 or 1, its bit moved to the top.
      for (std::size_t column = 0; column < 64; column += 16) {
        const __m128i marks = _mm_load_si128(reinterpret_cast<const __m128i*>(marks_.data() + (row << 6 | column)));
        bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(marks, 7)))} << column;
      }
#else
      for (std::size_t column = 0; column < 64; ++column) {
        bits |= std::uint64_t{marks_[row << 6 | column]} << column;
      }
#endif
      set[row] = bits;
    }
    marks_.fill(0);
    return set;
  }

 private:
  alignas(16) std::array<std::uint8_t, 64 * 64> marks_{};
};

// What a folded query needs of a block: each of its pairs, or for a single
// byte, any pair that begins with it.
class Needs {
 public:
  explicit Needs(std::string_view q) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(q.data());
    if (q.size() == 1) {
      single_ = classes[bytes[0]];
      return;
    }
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
      const unsigned row = classes[bytes[i]];
      if (rows_[row] == 0) used_.push_back(static_cast<std::uint8_t>(row));
      rows_[row] |= std::uint64_t{1} << classes[bytes[i + 1]];
    }
  }

  bool mayBeIn(const Set& set) const {
    if (used_.empty()) return set[single_] != 0;
    return std::all_of(used_.begin(), used_.end(), [&](std::uint8_t row) { return (set[row] & rows_[row]) == rows_[row]; });
  }

 private:
  Set rows_{};
  std::vector<std::uint8_t> used_;
  unsigned single_ = 0;
};
}  // namespace pairs

CommandResult tabRow(const Node& node, std::optional<std::string> space) {
  return {CommandResult::Kind::tab(node.id, std::move(space)), node.title, node.url.value_or("")};
}

std::vector<CommandResult> todayRows(const ArcLayout& layout, int spaceIndex, std::size_t limit) {
  std::vector<CommandResult> rows;
  if (spaceIndex < 0 || static_cast<std::size_t>(spaceIndex) >= layout.spaces.size()) return rows;
  tree::forEachTab(layout.spaces[static_cast<std::size_t>(spaceIndex)].today, [&](const Node& tab) {
    if (rows.size() < limit) rows.push_back(tabRow(tab, std::nullopt));
  });
  return rows;
}

std::string searchURL(std::string_view text, const Engine& engine) {
  const auto address = base::Url::parse(engine.url);
  QV_CHECK(address.has_value());  // the table's addresses are fixed and valid
  return address->withQueryItems({{"q", base::trimmedWhitespaceAndNewlines(text)}}).string();
}

// s without any "https://".
std::string withoutHttps(std::string s) {
  constexpr std::string_view https = "https://";
  for (std::size_t at = s.find(https); at != std::string::npos; at = s.find(https, at)) s.erase(at, https.size());
  return s;
}

// The first non-empty piece of s cut at `separator`; s itself when it has
// none.
std::string_view firstPiece(std::string_view s, char separator) {
  for (std::size_t begin = 0; begin < s.size();) {
    const std::size_t end = std::min(s.find(separator, begin), s.size());
    if (end > begin) return s.substr(begin, end - begin);
    begin = end + 1;
  }
  return s;
}

std::vector<std::string_view> nonEmptyPieces(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t begin = 0; begin < s.size();) {
    const std::size_t end = std::min(s.find(separator, begin), s.size());
    if (end > begin) pieces.push_back(s.substr(begin, end - begin));
    begin = end + 1;
  }
  return pieces;
}

// A host name as people type one: two labels or more, the last two letters
// or more ("example.com", "bücher.de"), or "localhost".
bool isBareHost(std::string_view s) {
  const std::string_view host = firstPiece(firstPiece(s, '/'), ':');
  if (host == "localhost") return true;
  const auto labels = nonEmptyPieces(host, '.');
  return labels.size() >= 2 && base::characterCount(labels.back()) >= 2 && base::isAllLetters(labels.back());
}

bool isBrowserPageScheme(std::string_view scheme) {
  return std::find(browserPageSchemes.begin(), browserPageSchemes.end(), scheme) != browserPageSchemes.end();
}

}  // namespace

Preferences preferencesOf(const base::Defaults& defaults) {
  return [&defaults](std::string_view key) { return defaults.stringValue(key); };
}

std::vector<Node> flat(std::span<const Node> nodes) {
  std::vector<Node> tabs;
  tree::forEachTab(nodes, [&](const Node& tab) { tabs.push_back(tab); });
  return tabs;
}

Engine engine(const Preferences& preferences) {
  const std::optional<std::string> chosen = preferences ? preferences(engineKey) : std::nullopt;
  if (chosen) {
    for (const Engine& candidate : engines) {
      if (candidate.name == *chosen) return candidate;
    }
  }
  return engines.front();
}

std::string searchURL(std::string_view text, const Preferences& preferences) {
  return searchURL(text, engine(preferences));
}

std::optional<std::string> url(std::string_view text, BrowserPages browserPages) {
  const std::string s = base::trimmedWhitespaceAndNewlines(text);
  if (s.empty() || s.find(' ') != std::string::npos) return std::nullopt;

  const std::size_t colon = s.find(':');
  if (browserPages == BrowserPages::on && colon != std::string::npos) {
    const std::string scheme = base::lowercased(std::string_view(s).substr(0, colon));
    const std::string_view rest = std::string_view(s).substr(colon);
    // The Chromium-based browsers' own page schemes name the same pages.
    if ((scheme == "edge" || scheme == "brave") && rest.starts_with("://")) return "chrome" + std::string(rest);
    if (isBrowserPageScheme(scheme) && base::characterCount(rest) > 1 && base::Url::parse(s)) return s;
  }

  if (const auto parsed = base::Url::parse(s)) {
    const std::string scheme = base::lowercased(parsed->scheme());
    if ((scheme == "http" || scheme == "https") && parsed->host()) return s;
  }

  if (isBareHost(s)) return "https://" + s;
  return std::nullopt;
}

bool lowercasedContains(std::string_view text, std::string_view loweredQuery) {
  if (loweredQuery.empty()) return true;
  if (isAscii(loweredQuery)) {
    // Lower-casing maps ASCII to ASCII and, but for İ and the Kelvin sign,
    // everything else to text outside ASCII: an ASCII query meets the lower
    // case of a text where it meets the text with its ASCII letters lowered.
    bool found = false;
    const Bytes seen = scanFolded(text, Needle(loweredQuery), [&](std::size_t) { return found = true; });
    if (found) return true;
    if (!seen.nonAscii || !seen.special || !lowersIntoAscii(text)) return false;
  }
  return base::lowercased(text).find(loweredQuery) != std::string::npos;
}

std::optional<int> score(const Node& node, std::string_view text) {
  std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  if (q.empty()) return 0;
  return Matcher(std::move(q)).score(node);
}

Summary::Summary(const ArcLayout& layout, std::span<const Node> favorites)
    : layout_(&layout), favorites_(favorites.data()), favoriteCount_(favorites.size()) {
  // The pairs of the block being made; one block of 256 candidates after
  // another, across the favorites and the Spaces.
  auto marks = std::make_unique<pairs::Marks>();
  const auto add = [&](const Node& node) {
    const std::uint64_t bits = titleBits(node.title) | hostBits(node.url);
    marks->add(node.title);
    // İ and the Kelvin sign lower-case into ASCII letters.
    if ((bits & bits::titleUnsure) != 0) marks->add(base::lowercased(node.title));
    if (node.url) marks->add(authorityOf(*node.url));
    bits_.push_back(bits);
    nodes_.push_back(&node);
    if (nodes_.size() % blockSize == 0) pairs_.push_back(marks->take());
    return true;
  };
  // Room for every node at the top of the lists: the tabs, but for folders
  // and splits of more than one, which are rarer.
  std::size_t top = favorites.size();
  for (const Space& space : layout.spaces) top += space.pinned.size() + space.today.size();
  bits_.reserve(top);
  nodes_.reserve(top);
  ends_.reserve(layout.spaces.size() + 1);
  pairs_.reserve(top / blockSize + 1);
  for (const Node& favorite : favorites) add(favorite);
  ends_.push_back(nodes_.size());
  for (const Space& space : layout.spaces) {
    forEachTabFetchingAhead(space.pinned, add);
    forEachTabFetchingAhead(space.today, add);
    ends_.push_back(nodes_.size());
  }
  if (nodes_.size() % blockSize != 0) pairs_.push_back(marks->take());
  // Grown past that: what it holds is given back (a copy, rarely made).
  if (bits_.capacity() > bits_.size() + bits_.size() / 4) {
    bits_.shrink_to_fit();
    nodes_.shrink_to_fit();
    pairs_.shrink_to_fit();
  }
}

std::size_t Summary::bytes() const {
  return bits_.capacity() * sizeof(std::uint64_t) + nodes_.capacity() * sizeof(const Node*) +
         ends_.capacity() * sizeof(std::size_t) + pairs_.capacity() * sizeof(pairs_[0]);
}

Summary::Can Summary::can(std::size_t index, char first) const {
  const std::uint64_t b = bits_.at(index);
  const unsigned char lowered = foldAscii(static_cast<unsigned char>(first));
  const Skim skim(lowered);
  return {.title = skim.may(b, 0),
          .word = skim.may(b, 1),
          .host = (b & bits::hostUnsure) != 0 || bits::byteOf(b, bits::hostFirstShift) == lowered ||
                  bits::byteOf(b, bits::hostAfterWwwShift) == lowered};
}

std::vector<CommandResult> results(std::string_view text, const ArcLayout& layout, std::span<const Node> favorites,
                                   int spaceIndex, std::size_t limit, BrowserPages browserPages,
                                   const Preferences& preferences, const Summary* summary) {
  std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  if (q.empty()) return todayRows(layout, spaceIndex, limit);
  if (limit == 0) return {};
  const auto first = static_cast<unsigned char>(q[0]);

  // One pass over every candidate: favorites as they are, then each Space's
  // pinned and Today tabs.
  Matcher matcher(std::move(q));
  Ranking ranking(limit);
  const bool folded = matcher.folded();
  // Answers whether the walk goes on.
  const auto consider = [&](const Node& node, int space, bool current) {
    // Once a rank holds `limit` matches, the matches of it and of every
    // later rank are dropped: the parts of a node that could only give such
    // a score are not looked at, and once the first rank is full the walk
    // ends.
    const int worst = ranking.worstKept(current);
    if ((worst == 1 || worst == 2) && folded) {
      if (const auto score = matcher.startScore(node, worst == 2)) ranking.add({&node, space, current, *score});
    } else if (worst >= 0) {
      if (const auto score = matcher.score(node, worst >= 1, worst >= 2, worst >= 3)) {
        ranking.add({&node, space, current, *score});
      }
    }
    return !ranking.done();
  };
  // A summary of these very lists lets the walk pass over a block of
  // candidates that cannot hold the query, and a candidate whose bits say it
  // cannot score what could still be kept, without reading their text. It
  // speaks of a folded query (an ASCII query found in place); the bits, of
  // its first byte where that is an ASCII letter or digit.
  const bool skim = summary != nullptr && summary->layout_ == &layout && summary->favorites_ == favorites.data() &&
                    summary->favoriteCount_ == favorites.size() && summary->ends_.size() == layout.spaces.size() + 1 &&
                    folded;
  bool more = true;
  if (skim) {
    const pairs::Needs needs(matcher.query());
    const bool byBits = isAsciiLetterOrDigit(static_cast<char>(first));
    const Skim skimmer(first);
    const std::uint64_t* bits = summary->bits_.data();
    const Node* const* nodes = summary->nodes_.data();
    const std::size_t count = summary->nodes_.size();
    std::size_t begin = 0;
    for (std::size_t segment = 0; segment < summary->ends_.size() && more; ++segment) {
      const std::size_t end = summary->ends_[segment];
      const int index = static_cast<int>(segment) - 1;  // the favorites first, as -1
      const bool current = index >= 0 && index == spaceIndex;
      for (std::size_t i = begin; i < end && more;) {
        const std::size_t block = i / Summary::blockSize;
        const std::size_t blockEnd = std::min(end, (block + 1) * Summary::blockSize);
        if (!needs.mayBeIn(summary->pairs_[block])) {
          i = blockEnd;
          continue;
        }
        // The worst score still kept changes only when a match is added.
        const auto next = [&](std::size_t from) {
          const int worst = ranking.worstKept(current);
          if (byBits) return skimmer.next(bits, from, blockEnd, worst);
          return worst >= 0 ? from : blockEnd;
        };
        for (i = next(i); i < blockEnd; i = next(i + 1)) {
          // The text of the candidates a little ahead is fetched early:
          // their nodes first, their text once those have come.
          if (i + 2 * prefetchAhead < count) __builtin_prefetch(nodes[i + 2 * prefetchAhead]);
          if (i + prefetchAhead < count) {
            const Node& ahead = *nodes[i + prefetchAhead];
            fetchEarly(ahead.title);
            if (ahead.url) fetchEarly(*ahead.url);
          }
          if (!consider(*nodes[i], index, current)) {
            more = false;
            break;
          }
        }
        i = blockEnd;
      }
      begin = end;
      more = more && !ranking.done();
    }
  } else {
    for (std::size_t f = 0; f < favorites.size() && more; ++f) more = consider(favorites[f], -1, false);
    for (std::size_t i = 0; i < layout.spaces.size() && more; ++i) {
      const Space& space = layout.spaces[i];
      const int index = static_cast<int>(i);
      const bool current = index == spaceIndex;
      const auto tab = [&consider, index, current](const Node& node) { return consider(node, index, current); };
      more = forEachTabFetchingAhead(space.pinned, tab) && forEachTabFetchingAhead(space.today, tab);
    }
  }
  const std::vector<Candidate> kept = ranking.best();

  const auto row = [&](const Candidate& match) {
    std::optional<std::string> label;
    if (match.space >= 0 && !match.current) label = layout.spaces[static_cast<std::size_t>(match.space)].title;
    return tabRow(*match.node, std::move(label));
  };

  std::vector<CommandResult> rows;
  if (const auto address = url(text, browserPages)) {
    rows.push_back({CommandResult::Kind::url(), withoutHttps(*address), *address});
  }
  const Engine chosen = engine(preferences);
  CommandResult search{CommandResult::Kind::search(),
                       "Search " + std::string(chosen.name) + " for \u201C" + base::trimmedWhitespace(text) + "\u201D",
                       searchURL(text, chosen)};
  std::size_t next = 0;
  if (!kept.empty() && kept.front().score == 0) rows.push_back(row(kept[next++]));
  rows.push_back(std::move(search));
  for (; next < kept.size(); ++next) rows.push_back(row(kept[next]));

  if (rows.size() > limit) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(limit), rows.end());
  return rows;
}

}  // namespace sidebar::CommandSearch
