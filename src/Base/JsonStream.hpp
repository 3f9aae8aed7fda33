#pragma once

// A streaming JSON writer for compact text: values are appended to a string
// as they are written, with no tree in between. It writes what it is told, in
// that order (keys are not sorted); commas and colons are its business.
// A number that is not finite is written as null and marks the stream failed,
// since JSON has no form for it. Strings are escaped as dumpJson escapes them:
// quotes, backslashes and control characters, and bytes that are not UTF-8 as
// U+FFFD.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace base {

class JsonStream {
 public:
  JsonStream() = default;
  // Appends after what `buffer` already holds, in its memory: a caller that
  // writes again and again hands the same buffer back (through text() &&) and
  // grows it only when the text outgrows it.
  explicit JsonStream(std::string buffer) : text_(std::move(buffer)) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The key of the next member of the open object.
  void key(std::string_view name);

  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(double number);
  void value(std::int64_t number);
  void value(std::uint64_t number);
  template <class B>
    requires std::same_as<B, bool>
  void value(B flag) {
    separate();
    text_ += flag ? "true" : "false";
  }
  void null();
  // A whole value built elsewhere, written compact; fails the stream when it
  // holds a number that is not finite.
  void value(const nlohmann::json& json);

  bool failed() const { return failed_; }
  // The most arrays and objects that any value written so far sits inside,
  // counted as JsonLimits::maxDepth counts them: text whose deepest() is
  // within a reader's limit is never refused for its depth.
  std::size_t deepest() const { return deepest_; }
  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  void separate();

  std::string text_;
  // Arrays and objects open now.
  std::size_t depth_ = 0;
  std::size_t deepest_ = 0;
  bool needsComma_ = false;
  bool failed_ = false;
};

// Appends `text` to `out` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace base
