#pragma once

// Writing JSON: values become nlohmann::json through writeJson overloads, a
// record through JsonFieldWriter, and text through dumpJson, which refuses
// numbers that JSON cannot hold. See Base/Json.hpp for the overview.

#include <concepts>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Clock.hpp"
#include "Base/JsonStream.hpp"
#include "Base/Result.hpp"

namespace base {

// --- writeJson: one value as nlohmann::json. ---
//
// A type of your own takes part by a free function in its namespace, found by
// argument-dependent lookup:
//
//   nlohmann::json writeJson(const MyType& value);

nlohmann::json writeJson(const std::string& text);
nlohmann::json writeJson(std::string_view text);
nlohmann::json writeJson(const char* text);
nlohmann::json writeJson(double number);
// Seconds, with fraction, since 2001-01-01 00:00:00 UTC.
nlohmann::json writeJson(Date date);
// Exactly these types, so that a pointer or a JSON value never turns into a
// boolean or a copy by accident.
template <class B>
  requires std::same_as<B, bool>
nlohmann::json writeJson(B value);
template <class J>
  requires std::same_as<J, nlohmann::json>
nlohmann::json writeJson(const J& json);
template <std::integral I>
  requires(!std::same_as<I, bool>)
nlohmann::json writeJson(I number);
// null when absent (inside arrays and maps; a record's optional field is
// left out instead, see JsonFieldWriter).
template <class T>
nlohmann::json writeJson(const std::optional<T>& value);
template <class T>
nlohmann::json writeJson(const std::vector<T>& values);
template <class T>
nlohmann::json writeJson(const std::map<std::string, T>& values);
// An array, in the set's order.
template <class T>
nlohmann::json writeJson(const std::set<T>& values);

// Writes the fields of a record as the members of an object, in a chain:
//
//   return base::JsonFieldWriter().write("id", node.id).write("url", node.url).json();
//
// A field of type std::optional<T> is left out when absent (never null);
// every other field is always written, empty lists included.
class JsonFieldWriter {
 public:
  JsonFieldWriter() : object_(nlohmann::json::object()) {}

  template <class T>
  JsonFieldWriter& write(std::string_view key, const T& value) &;
  template <class T>
  JsonFieldWriter&& write(std::string_view key, const T& value) &&;

  nlohmann::json json() const& { return object_; }
  nlohmann::json json() && { return std::move(object_); }

 private:
  template <class T>
  void put(std::string_view key, const T& value);
  template <class T>
  void put(std::string_view key, const std::optional<T>& value);

  nlohmann::json object_;
};

enum class JsonStyle {
  compact,  // one line, no spaces
  pretty,   // two-space indent, one member or element per line
};

// The text of a JSON value, in UTF-8; object keys come out sorted by their
// bytes in both styles (nlohmann::json keeps objects in a sorted map), so the
// same value always gives the same text. Fails, writing nothing, when the
// value holds a number that is not finite (JSON has no form for NaN or
// infinity). Bytes that are not UTF-8 inside strings are written as U+FFFD.
Result<std::string> dumpJson(const nlohmann::json& json, JsonStyle style = JsonStyle::compact);

// --- writeJson into a JsonStream: the fast path for compact text. ---
//
// A type of your own can also write itself straight into a stream, by a free
// function in its namespace beside its tree form:
//
//   void writeJson(base::JsonStream& out, const MyType& value);
//
// Both forms must write the same members. A type without the stream form is
// written through its tree.

void writeJson(JsonStream& out, std::string_view text);
void writeJson(JsonStream& out, double number);
void writeJson(JsonStream& out, Date date);
template <class B>
  requires std::same_as<B, bool>
void writeJson(JsonStream& out, B value) {
  out.value(value);
}
template <class J>
  requires std::same_as<J, nlohmann::json>
void writeJson(JsonStream& out, const J& json) {
  out.value(json);
}
template <std::integral I>
  requires(!std::same_as<I, bool>)
void writeJson(JsonStream& out, I number) {
  if constexpr (std::is_signed_v<I>) {
    out.value(static_cast<std::int64_t>(number));
  } else {
    out.value(static_cast<std::uint64_t>(number));
  }
}
template <class T>
void writeJson(JsonStream& out, const std::optional<T>& value);
template <class T>
void writeJson(JsonStream& out, const std::vector<T>& values);
template <class T>
void writeJson(JsonStream& out, const std::map<std::string, T>& values);
template <class T>
void writeJson(JsonStream& out, const std::set<T>& values);

// Writes `value` into `out` by its stream form, or else by its tree.
template <class T>
void streamJson(JsonStream& out, const T& value) {
  if constexpr (requires { writeJson(out, value); }) {
    writeJson(out, value);
  } else {
    out.value(writeJson(value));
  }
}

// The stream form of JsonFieldWriter, with the same rules (an absent
// optional is left out):
//
//   base::JsonStreamFields(out).write("id", node.id).write("url", node.url).end();
class JsonStreamFields {
 public:
  explicit JsonStreamFields(JsonStream& out) : out_(out) { out_.beginObject(); }

  template <class T>
  JsonStreamFields& write(std::string_view key, const T& value) {
    out_.key(key);
    streamJson(out_, value);
    return *this;
  }
  template <class T>
  JsonStreamFields& write(std::string_view key, const std::optional<T>& value) {
    if (value) write(key, *value);
    return *this;
  }
  void end() { out_.endObject(); }

 private:
  JsonStream& out_;
};

// Appends the compact text of `value` to `out`, streamed in the order the
// value writes its members. What `out` held stays in front, and its memory is
// reused: a caller that encodes large values again and again keeps one buffer
// and spares the allocator and the page faults of a fresh one. Fails, as
// dumpJson does, on a number that is not finite, and then leaves `out` as it
// was. `deepest`, when given, receives the text's depth as
// JsonStream::deepest() counts it.
template <class T>
Status appendJson(std::string& out, const T& value, std::size_t* deepest = nullptr) {
  const std::size_t before = out.size();
  JsonStream stream(std::move(out));
  streamJson(stream, value);
  if (deepest) *deepest = stream.deepest();
  const bool failed = stream.failed();
  out = std::move(stream).text();
  if (!failed) return success();
  out.resize(before);
  // Rare: the tree says where the bad number is.
  Result<std::string> text = dumpJson(writeJson(value));
  if (!text) return text.error();
  out += *text;
  return success();
}

// The text of `value`. Compact text is streamed as appendJson streams it;
// pretty text goes through dumpJson and has sorted keys. Fails, as dumpJson
// does, on a number that is not finite.
template <class T>
Result<std::string> encodeJson(const T& value, JsonStyle style = JsonStyle::compact) {
  if (style == JsonStyle::compact) {
    std::string text;
    if (Status appended = appendJson(text, value); !appended) return appended.error();
    return text;
  }
  return dumpJson(writeJson(value), style);
}

// ---------------------------------------------------------------------------
// Implementation.

template <class B>
  requires std::same_as<B, bool>
nlohmann::json writeJson(B value) {
  return nlohmann::json(static_cast<bool>(value));
}

template <class J>
  requires std::same_as<J, nlohmann::json>
nlohmann::json writeJson(const J& json) {
  return json;
}

template <std::integral I>
  requires(!std::same_as<I, bool>)
nlohmann::json writeJson(I number) {
  return nlohmann::json(number);
}

template <class T>
nlohmann::json writeJson(const std::optional<T>& value) {
  if (!value) return nullptr;
  return writeJson(*value);
}

template <class T>
nlohmann::json writeJson(const std::vector<T>& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const T& value : values) array.push_back(writeJson(value));
  return array;
}

template <class T>
nlohmann::json writeJson(const std::map<std::string, T>& values) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : values) object[key] = writeJson(value);
  return object;
}

template <class T>
nlohmann::json writeJson(const std::set<T>& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const T& value : values) array.push_back(writeJson(value));
  return array;
}

template <class T>
void writeJson(JsonStream& out, const std::optional<T>& value) {
  if (value) {
    streamJson(out, *value);
  } else {
    out.null();
  }
}

template <class T>
void writeJson(JsonStream& out, const std::vector<T>& values) {
  out.beginArray();
  for (const T& value : values) streamJson(out, value);
  out.endArray();
}

template <class T>
void writeJson(JsonStream& out, const std::map<std::string, T>& values) {
  out.beginObject();
  for (const auto& [key, value] : values) {
    out.key(key);
    streamJson(out, value);
  }
  out.endObject();
}

template <class T>
void writeJson(JsonStream& out, const std::set<T>& values) {
  out.beginArray();
  for (const T& value : values) streamJson(out, value);
  out.endArray();
}

template <class T>
void JsonFieldWriter::put(std::string_view key, const T& value) {
  object_[std::string(key)] = writeJson(value);
}

template <class T>
void JsonFieldWriter::put(std::string_view key, const std::optional<T>& value) {
  if (value) object_[std::string(key)] = writeJson(*value);
}

template <class T>
JsonFieldWriter& JsonFieldWriter::write(std::string_view key, const T& value) & {
  put(key, value);
  return *this;
}

template <class T>
JsonFieldWriter&& JsonFieldWriter::write(std::string_view key, const T& value) && {
  put(key, value);
  return std::move(*this);
}

}  // namespace base
