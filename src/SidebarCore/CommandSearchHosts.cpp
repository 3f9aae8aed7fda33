/*
 * Cuts the authority and the host out of a URL by looking for delimiter bytes, with no decoding or
 * checking of what lies between them. Both start from what follows the scheme's slashes and give
 * an empty view when that is absent. The host search doesn't call authorityOf: it finds the
 * authority's end, the user info and the port in one pass. Results are views, not copies.
 */
#include "SidebarCore/CommandSearchHosts.hpp"

namespace sidebar::CommandSearch::detail {

std::optional<std::string_view> afterSchemeSlashes(std::string_view url) { return afterSchemeSlashesInline(url); }
bool shortAuthorityWithoutUser(std::string_view rest) { return shortAuthorityWithoutUserInline(rest); }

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

// In "me:pw@host:80/x" the "/" at 13 ends the authority, the "@" at 5 puts the host's start at 6,
// the ":" at 2 is dropped and the one at 10 marks the port, which leaves "host".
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
      // Keeps the places before the delimiter only, so an "@" or ":" in a path or query doesn't
      // count.
      const unsigned below = (1U << __builtin_ctz(ends)) - 1;
      end = start + static_cast<std::size_t>(__builtin_ctz(ends));
      ats &= below;
      colons &= below;
    }
    if (ats != 0 && !userInfo) {
      userInfo = true;
      const unsigned at = static_cast<unsigned>(__builtin_ctz(ats));
      hostBegin = start + at + 1;
      // A colon from an earlier run stood before the "@" and belongs to the user info, not to a
      // port.
      port = std::string_view::npos;
      // Clears the places up to and including the "@".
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
        // Marks only places not seen before: with 20 bytes, start is 4 and the mask 0xF000, places
        // 16 to 19. Seen again, a colon before the "@" would pass for the port and lie before the
        // host's start.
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
  // Comes before the port is used, because the first colon of "[::1]:80" lies inside the brackets.
  // That text gives "::1"; without a closing bracket the host is empty.
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    return close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
  }
  return port == std::string_view::npos ? host : rest.substr(hostBegin, port - hostBegin);
}

}  // namespace sidebar::CommandSearch::detail
