#pragma once

// The command search's reading of an address's host from its bytes, without
// parsing it: where the authority begins and ends, and the host inside it
// as the URL parser would find it. Internal to the command search.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace sidebar::CommandSearch::detail {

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

// The two above out of line, for the less common callers.
std::optional<std::string_view> afterSchemeSlashes(std::string_view url);
bool shortAuthorityWithoutUser(std::string_view rest);

// The authority of `url` (what follows "scheme://", up to a "/", "?" or
// "#"), which holds its host (and a user's name and a port); empty when there
// is no "scheme://".
std::string_view authorityOf(std::string_view url);

// The host of `url` found by its delimiters alone, as Url::parse reads it:
// after "scheme://" and any "user@", up to a port, path, query or fragment;
// an IP literal without its brackets. For a URL that parses this is its host;
// for one that does not it means nothing, so a match in it must be confirmed
// by parsing.
std::string_view hostByDelimiters(std::string_view url);

}  // namespace sidebar::CommandSearch::detail
