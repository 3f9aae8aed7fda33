#include "Base/JsonScan.hpp"

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cmath>
#include <cstring>

namespace base {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// What may follow a number or a literal, as the document reader has it:
// white space or the end of a value in a container. A colon or another
// value right after it makes the text not JSON, which the scan leaves to the
// document reader to say.
bool endsValue(const char* at, const char* end) {
  return at == end || isSpace(*at) || *at == ',' || *at == ']' || *at == '}';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first quote, backslash or control character at or after `at`, or `end`.
// Most of a state's bytes are inside strings: sixteen at a time.
const char* stringStop(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x1f);
  while (end - at >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // A byte at most 0x1f, compared without sign.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk);
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
    if (const int mask = _mm_movemask_epi8(hit); mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
    at += 16;
  }
#endif
  while (at != end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20) ++at;
  return at;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8(std::string& out, unsigned point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xc0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (point & 0x3f));
  }
}

}  // namespace

JsonScan::JsonScan(std::string_view text, const JsonLimits& limits)
    : at_(text.data()), end_(text.data() + text.size()), maxDepth_(limits.maxDepth) {
  if (text.size() > limits.maxBytes || !simdjson::validate_utf8(text.data(), text.size())) giveUp();
}

void JsonScan::skipSpace() {
  while (at_ != end_ && isSpace(*at_)) ++at_;
}

bool JsonScan::beginObject() {
  if (failed_) return false;
  skipSpace();
  // Deeper than the limit allows is the document reader's to refuse; a
  // text just within it may be left to it too.
  if (at_ == end_ || *at_ != '{' || ++depth_ > maxDepth_) return giveUp();
  ++at_;
  first_ = true;
  return true;
}

bool JsonScan::beginArray() {
  if (failed_) return false;
  skipSpace();
  if (at_ == end_ || *at_ != '[' || ++depth_ > maxDepth_) return giveUp();
  ++at_;
  first_ = true;
  return true;
}

// At a container's end or at the comma before its next element or member:
// false after the closing bracket.
bool JsonScan::closes(char bracket) {
  skipSpace();
  if (at_ == end_) return giveUp();
  if (*at_ == bracket) {
    ++at_;
    --depth_;
    first_ = false;
    return true;
  }
  if (first_) {
    first_ = false;
    return false;
  }
  if (*at_ != ',') return giveUp();
  ++at_;
  return false;
}

bool JsonScan::nextElement() {
  if (failed_ || closes(']')) return false;
  return !failed_;
}

bool JsonScan::nextKey(std::string_view& key) {
  if (failed_ || closes('}')) return false;
  if (failed_ || !readPlain(key)) return false;
  skipSpace();
  if (at_ == end_ || *at_ != ':') return giveUp();
  ++at_;
  return true;
}

bool JsonScan::nextKey(std::string& key) {
  if (failed_ || closes('}')) return false;
  if (failed_ || !read(key)) return false;
  skipSpace();
  if (at_ == end_ || *at_ != ':') return giveUp();
  ++at_;
  return true;
}

bool JsonScan::null() {
  if (failed_) return false;
  skipSpace();
  if (end_ - at_ < 4 || std::memcmp(at_, "null", 4) != 0 || !endsValue(at_ + 4, end_)) return false;
  at_ += 4;
  return true;
}

bool JsonScan::readPlain(std::string_view& out) {
  if (failed_) return false;
  skipSpace();
  if (at_ == end_ || *at_ != '"') return giveUp();
  const char* start = at_ + 1;
  const char* stop = stringStop(start, end_);
  if (stop == end_ || *stop != '"') return giveUp();
  out = std::string_view(start, static_cast<std::size_t>(stop - start));
  at_ = stop + 1;
  return true;
}

bool JsonScan::read(std::string& out) {
  if (failed_) return false;
  skipSpace();
  if (at_ == end_ || *at_ != '"') return giveUp();
  const char* start = at_ + 1;
  const char* stop = stringStop(start, end_);
  // The usual string, made once from the text.
  out.assign(start, stop);
  at_ = stop;
  while (at_ != end_) {
    const char c = *at_;
    if (c == '"') {
      ++at_;
      return true;
    }
    if (c != '\\') return giveUp();  // a control character
    if (end_ - at_ < 2) return giveUp();
    const char escaped = at_[1];
    at_ += 2;
    switch (escaped) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (end_ - at_ < 4) return giveUp();
        unsigned point = 0;
        for (int i = 0; i < 4; ++i) {
          const int digit = hexValue(at_[i]);
          if (digit < 0) return giveUp();
          point = point * 16 + static_cast<unsigned>(digit);
        }
        // Halves of a pair, matched or not, are the document reader's.
        if (point >= 0xd800 && point <= 0xdfff) return giveUp();
        appendUtf8(out, point);
        at_ += 4;
        break;
      }
      default:
        return giveUp();
    }
    stop = stringStop(at_, end_);
    out.append(at_, stop);
    at_ = stop;
  }
  return giveUp();
}

bool JsonScan::read(bool& out) {
  if (failed_) return false;
  skipSpace();
  if (end_ - at_ >= 4 && std::memcmp(at_, "true", 4) == 0 && endsValue(at_ + 4, end_)) {
    at_ += 4;
    out = true;
    return true;
  }
  if (end_ - at_ >= 5 && std::memcmp(at_, "false", 5) == 0 && endsValue(at_ + 5, end_)) {
    at_ += 5;
    out = false;
    return true;
  }
  return giveUp();
}

bool JsonScan::number(const char*& start, bool& whole) {
  if (failed_) return false;
  skipSpace();
  start = at_;
  const char* p = at_;
  if (p != end_ && *p == '-') ++p;
  if (p == end_ || !isDigit(*p)) return giveUp();
  if (*p == '0') {
    ++p;
  } else {
    while (p != end_ && isDigit(*p)) ++p;
  }
  whole = true;
  if (p != end_ && *p == '.') {
    whole = false;
    ++p;
    if (p == end_ || !isDigit(*p)) return giveUp();
    while (p != end_ && isDigit(*p)) ++p;
  }
  if (p != end_ && (*p == 'e' || *p == 'E')) {
    whole = false;
    ++p;
    if (p != end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_ || !isDigit(*p)) return giveUp();
    while (p != end_ && isDigit(*p)) ++p;
  }
  if (!endsValue(p, end_)) return giveUp();
  at_ = p;
  return true;
}

bool JsonScan::readWhole(std::int64_t& out) {
  const char* start = nullptr;
  bool whole = false;
  if (!number(start, whole)) return false;
  // "-0" may be read as a negative zero: the document reader's to say.
  if (!whole || (start[0] == '-' && start[1] == '0')) return giveUp();
  const auto [end, error] = std::from_chars(start, at_, out);
  if (error != std::errc() || end != at_) return giveUp();
  return true;
}

bool JsonScan::read(double& out) {
  const char* start = nullptr;
  bool whole = false;
  if (!number(start, whole)) return false;
  if (whole) {
    // Read as a whole number, then converted, as the document reader does.
    if (start[0] == '-' && start[1] == '0') return giveUp();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(start, at_, number);
    if (error != std::errc() || end != at_) return giveUp();
    out = static_cast<double>(number);
    return true;
  }
  // Correctly rounded, as the document reader's parser is; a number out of
  // range either way is its to refuse.
  const auto [end, error] = std::from_chars(start, at_, out);
  if (error != std::errc() || end != at_ || !std::isfinite(out)) return giveUp();
  return true;
}

bool JsonScan::finish() {
  if (failed_) return false;
  skipSpace();
  if (at_ != end_ || depth_ != 0) return giveUp();
  return true;
}

bool JsonScanFields::done() {
  if (!scan_.beginObject()) return false;
  std::uint32_t seen = 0;
  std::string_view key;
  while (scan_.nextKey(key)) {
    std::size_t i = 0;
    while (i < count_ && fields_[i].key != key) ++i;
    if (i == count_ || (seen >> i & 1u) != 0) return scan_.giveUp();
    seen |= 1u << i;
    if (!fields_[i].read(scan_, fields_[i].field)) return scan_.giveUp();
  }
  if (scan_.failed()) return false;
  for (std::size_t i = 0; i < count_; ++i) {
    if ((seen >> i & 1u) != 0) continue;
    if (!fields_[i].reset) return scan_.giveUp();
    fields_[i].reset(fields_[i].field);
  }
  return true;
}

}  // namespace base
