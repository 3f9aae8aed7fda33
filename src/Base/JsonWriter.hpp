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

// writeJson, then dumpJson.
template <class T>
Result<std::string> encodeJson(const T& value, JsonStyle style = JsonStyle::compact) {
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
