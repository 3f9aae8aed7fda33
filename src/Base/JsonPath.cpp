/*
 * Builds the paths and quoted text of JSON error messages. Keys of up to 64 ASCII letters, digits,
 * '_' and '-' are joined with dots; others go through quoteJsonText into brackets, so a dot inside
 * a key cannot pass for a path step.
 */
#include "Base/JsonPath.hpp"

#include <algorithm>
#include <cstdio>

namespace base {

namespace {

constexpr std::size_t maxShown = 64;

bool isPlainName(std::string_view key) {
  if (key.empty() || key.size() > maxShown) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  });
}

}  // namespace

void appendJsonPathKey(std::string& path, std::string_view key) {
  if (!isPlainName(key)) {
    path += '[';
    path += quoteJsonText(key);
    path += ']';
    return;
  }
  if (!path.empty()) path += '.';
  path += key;
}

void appendJsonPathIndex(std::string& path, std::size_t index) {
  path += '[';
  path += std::to_string(index);
  path += ']';
}

std::string quoteJsonText(std::string_view text) {
  bool shortened = false;
  if (text.size() > maxShown) {
    // Cut on a character boundary: back off over UTF-8 continuation bytes.
    std::size_t end = maxShown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // A two-byte character at bytes 63 and 64 gives end = 63, so it is dropped whole.
    text = text.substr(0, end);
    shortened = true;
  }
  std::string quoted = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would compare below 0x20 and be escaped; unsigned,
    // they pass through as UTF-8.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  if (shortened) quoted += "...";
  quoted += '"';
  return quoted;
}

}  // namespace base
