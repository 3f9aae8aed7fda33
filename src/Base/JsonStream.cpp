#include "Base/JsonStream.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "Base/JsonWriter.hpp"

namespace base {

void JsonStream::separate() {
  // Every value, and every key, is written after this.
  if (depth_ > deepest_) deepest_ = depth_;
  if (needsComma_) text_ += ',';
  needsComma_ = true;
}

void JsonStream::beginObject() {
  separate();
  ++depth_;
  text_ += '{';
  needsComma_ = false;
}

void JsonStream::endObject() {
  --depth_;
  text_ += '}';
  needsComma_ = true;
}

void JsonStream::beginArray() {
  separate();
  ++depth_;
  text_ += '[';
  needsComma_ = false;
}

void JsonStream::endArray() {
  --depth_;
  text_ += ']';
  needsComma_ = true;
}

void JsonStream::key(std::string_view name) {
  separate();
  appendJsonString(text_, name);
  text_ += ':';
  needsComma_ = false;
}

void JsonStream::value(std::string_view text) {
  separate();
  appendJsonString(text_, text);
}

void JsonStream::value(double number) {
  if (!std::isfinite(number)) {
    failed_ = true;
    null();
    return;
  }
  // The routine the tree writer dumps numbers with, so the text is the same
  // as a dumped tree's ("1.0", not "1"; shortest digits that read back to
  // the same double), without a tree and a string for every number.
  separate();
  char buffer[64];
  text_.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number));
}

void JsonStream::value(std::int64_t number) {
  separate();
  char buffer[24];
  text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

void JsonStream::value(std::uint64_t number) {
  separate();
  char buffer[24];
  text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

void JsonStream::null() {
  separate();
  text_ += "null";
}

namespace {

// The most arrays and objects any value inside `json` sits inside, itself
// included: 0 for a scalar or an empty container.
std::size_t containersIn(const nlohmann::json& json) {
  if (!json.is_structured() || json.empty()) return 0;
  std::size_t below = 0;
  for (const nlohmann::json& child : json) below = std::max(below, containersIn(child));
  return below + 1;
}

}  // namespace

void JsonStream::value(const nlohmann::json& json) {
  Result<std::string> text = dumpJson(json);
  separate();
  deepest_ = std::max(deepest_, depth_ + containersIn(json));
  if (!text) {
    failed_ = true;
    text_ += "null";
    return;
  }
  text_ += *text;
}

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at `at`, or, when it is not
// well formed, minus the number of bytes that make up its longest invalid
// prefix (at least one), which are replaced together by one U+FFFD; the byte
// that broke the sequence starts the next one.
int utf8Sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;     // overlong
    if (lead == 0xED) high = 0x9F;    // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;     // overlong
    if (lead == 0xF4) high = 0x8F;    // above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (at + i >= text.size()) return -i;
    const unsigned char next = byte(at + i);
    if (next < low || next > high) return -i;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

bool needsCare(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c >= 0x80; }

// The end of the run of bytes from `from` on that are copied as they are:
// the first control character, quote, backslash or byte of 0x80 and above.
// Eight bytes are looked at in one go while none of them needs care.
std::size_t plainRunEnd(std::string_view text, std::size_t from) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  // High bit set in some byte exactly when some byte of `v` is zero.
  const auto anyZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    const std::uint64_t belowSpaceOrHigh = (((word - ones * 0x20) & ~word) | word) & highs;
    if (belowSpaceOrHigh | anyZero(word ^ (ones * '"')) | anyZero(word ^ (ones * '\\'))) break;
  }
  while (i < text.size() && !needsCare(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Copy the run of bytes that need no escape in one go.
    const std::size_t run = plainRunEnd(text, i);
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const int length = utf8Sequence(text, i);
      if (length > 0) {
        out.append(text.data() + i, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
      } else {
        out += replacement;
        i += static_cast<std::size_t>(-length);
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
    ++i;
  }
  out += '"';
}

}  // namespace base
