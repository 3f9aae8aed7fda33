/*
 * Tests UTF-8 text byte by byte, without decoding it, for the few characters outside ASCII that
 * lower-casing or composing turns into ASCII.
 */
#include "SidebarCore/CommandSearchFolding.hpp"

namespace sidebar::CommandSearch::detail {

bool lowersIntoAscii(std::string_view s) {
  // One pass for both; their lead bytes are rare in most text.
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0, n = s.size(); i + 1 < n; ++i) {
    if (bytes[i] == 0xC4 && bytes[i + 1] == 0xB0) return true;
    if (bytes[i] == 0xE2 && i + 2 < n && bytes[i + 1] == 0x84 && bytes[i + 2] == 0xAA) return true;
  }
  return false;
}

bool composesToAscii(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else if (s.substr(i).starts_with("\xCD\xBE")) {
      // Steps over the whole character, so that its second byte is not judged by itself and
      // refused.
      i += 2;
    } else if (s.substr(i).starts_with("\xE1\xBF\xAF")) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Stops at ";" and "`" as well, since composing can make either from a character outside ASCII.
// "ab;cde" gives "cde"; of equal runs the first is kept.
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

}  // namespace sidebar::CommandSearch::detail
