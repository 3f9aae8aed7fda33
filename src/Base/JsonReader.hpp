#pragma once

// Reading JSON: a parsed document and views of its values, with a strict way
// to read records (every fault fails the whole record and names the member
// path) and a lenient way to read messages member by member (a value of the
// wrong type counts as absent). See Base/Json.hpp for the overview and an
// example. Nothing here throws; parsing is simdjson's DOM parser, kept out of
// this header.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/Result.hpp"

namespace base {

// Limits checked before and while parsing, so that outside input cannot make
// us allocate or recurse without bound.
struct JsonLimits {
  // The longest text parsed, in bytes.
  std::size_t maxBytes = 64 * 1024 * 1024;
  // The most arrays and objects that any value may sit inside: 0 allows only
  // a scalar or an empty container at the top, 1 allows [1] and {"a":[]}.
  // The default leaves room for a few hundred levels of nested folders.
  std::size_t maxDepth = 512;
};

class JsonFieldReader;

// A view of one value of a parsed JsonDocument. Cheap to copy.
//
// A value reached from another (a member, an element) remembers it, so that
// errors can name the whole path ("spaces[2].pinned[0].kind"): it must not
// outlive the value it was reached from, nor the document. Use values while
// reading; keep what you read, never the views.
class JsonValue {
 public:
  enum class Type { null, boolean, number, string, array, object };

  Type type() const;
  bool isNull() const { return type() == Type::null; }
  bool isObject() const { return type() == Type::object; }
  bool isArray() const { return type() == Type::array; }
  // The number of elements of an array or members of an object; 0 otherwise.
  std::size_t size() const;

  // The path from the top of the document, as errors show it
  // ("spaces[2].pinned[0]"); empty for the top itself.
  std::string path() const;

  // --- Strict reading: Status, with the member path in every error. ---

  // Reads the members of this object into fields; see JsonFieldReader.
  JsonFieldReader fields() const&;
  JsonFieldReader fields() const&& = delete;

  // A failure at this value: "<path>: <message>".
  Error fail(std::string_view message) const;

  // Reads a string that must be one of the given names, for enumerations
  // stored as strings. Any other string or type fails and lists the names.
  template <class E>
  Status readEnum(E& out, std::initializer_list<std::pair<std::string_view, E>> cases) const;

  // Calls fn(const JsonValue& element) -> Status for each element of this
  // array, in order, and stops at the first failure. Fails if not an array.
  template <class Fn>
  Status forEachElement(Fn&& fn) const;
  // Calls fn(std::string_view key, const JsonValue& value) -> Status for each
  // member of this object, in document order, and stops at the first failure.
  // Fails if not an object.
  template <class Fn>
  Status forEachMember(Fn&& fn) const;

  // --- Lenient reading: absent when missing or not readable as T. ---

  // The member named key, if this is an object that has it (null included).
  // Where a key is repeated, the first one counts, here and everywhere.
  std::optional<JsonValue> member(std::string_view key) const&;
  std::optional<JsonValue> member(std::string_view key) const&& = delete;

  // This value read strictly as T, or nothing if that fails.
  template <class T>
  std::optional<T> as() const;
  // The member named key read strictly as T, or nothing if it is missing, or
  // this is not an object, or the member does not read as T (null included).
  // A record or array that fails anywhere inside counts as absent as a whole.
  template <class T>
  std::optional<T> get(std::string_view key) const;

 private:
  friend class JsonDocument;
  friend struct JsonValueAccess;

  JsonValue() = default;
  Status eachElement(Status (*call)(void*, const JsonValue&), void* fn) const;
  Status eachMember(Status (*call)(void*, std::string_view, const JsonValue&), void* fn) const;
  Status failEnum(const std::vector<std::string_view>& names) const;
  std::optional<std::string_view> stringView() const;

  // The simdjson element, stored as bytes so that its header stays out of
  // ours (JsonReader.cpp checks that the layout fits).
  alignas(8) unsigned char element_[16] = {};
  // Where this value was reached from: the parent and either a member key
  // (pointing into the document) or an element index.
  const JsonValue* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isElement_ = false;
};

// Reads the members of an object into the fields of a record, in a chain that
// stops at the first failure:
//
//   return json.fields().read("id", node.id).read("url", node.url).status();
//
// A field of type std::optional<T> is optional: a missing or null member
// leaves it absent. Any other field is required: a missing member fails.
// Members that are not read are ignored. If the value is not an object, the
// first read fails with "expected an object".
//
// The chain only names the fields; `status()` reads them, in one pass over
// the object's members in the order the document has them, so that a record
// costs one look at each member however its keys are ordered. The outcome is
// the same as reading the fields one by one in the chain's order: where a key
// is repeated the first counts, and the failure reported is that of the
// first field in the chain that fails (a field after it is not read).
class JsonFieldReader {
 public:
  explicit JsonFieldReader(const JsonValue& object);
  JsonFieldReader(const JsonFieldReader&) = delete;
  JsonFieldReader& operator=(const JsonFieldReader&) = delete;
  // Reads what is still pending, for a chain whose status nobody asked for.
  ~JsonFieldReader() { readPending(); }

  template <class T>
  JsonFieldReader& read(std::string_view key, T& field);

  Status status() const {
    readPending();
    return status_;
  }

 private:
  // A field named in the chain and not read yet. `reset` is set for optional
  // fields only: what a missing member leaves.
  struct Pending {
    std::string_view key;
    void* field;
    Status (*read)(const JsonValue& value, void* field);
    void (*reset)(void* field);
  };
  // Fields named beyond this many are read in a further pass.
  static constexpr std::size_t maxPending = 12;

  void add(const Pending& pending) {
    if (pending_ == maxPending) readPending();
    fields_[pending_++] = pending;
  }
  void readPending() const;
  Status missing(std::string_view key) const;

  const JsonValue& object_;
  mutable Status status_ = success();
  mutable std::size_t pending_ = 0;
  Pending fields_[maxPending];
};

// A parsed JSON text. It owns the parsed values; every JsonValue taken from
// it is valid while it lives. Movable; moving keeps the values valid.
class JsonDocument {
 public:
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  const JsonValue& root() const { return root_; }

 private:
  struct Parsed;
  friend struct JsonValueAccess;
  explicit JsonDocument(std::unique_ptr<Parsed> parsed);

  std::unique_ptr<Parsed> parsed_;
  JsonValue root_;
};

// Parses a JSON text. Fails on text that is not JSON (including invalid
// UTF-8 and numbers beyond what a double or a 64-bit integer holds), and on
// text over the limits.
Result<JsonDocument> parseJson(std::string_view text, const JsonLimits& limits = {});
// The bytes the parser may read past the end of a text. A text held in a
// std::string whose capacity exceeds its size by at least this much is
// parsed where it lies by parseJsonInPlace; any other is first copied into
// a buffer with that room. A large file read to be parsed reserves it.
inline constexpr std::size_t jsonPadding = 64;
// As parseJson, without the copy when `text` has jsonPadding bytes of spare
// capacity. The document keeps nothing of `text`: it may be freed as soon as
// this returns.
Result<JsonDocument> parseJsonInPlace(const std::string& text, const JsonLimits& limits = {});
// As parseJson, and fails unless the top level is an object: where lenient
// reading of a message starts.
Result<JsonDocument> parseJsonObject(std::string_view text, const JsonLimits& limits = {});

// Strict reading of a whole text as T: parse, then readJson on the top.
template <class T>
Result<T> decodeJson(std::string_view text, const JsonLimits& limits = {});

// --- readJson: the strict readers that records are composed of. ---
//
// Each reads one value into `out` or fails with the member path; what `out`
// holds after a failure is unspecified. A type of your own takes part by a
// free function in its namespace, found by argument-dependent lookup:
//
//   base::Status readJson(const base::JsonValue& json, MyType& out);

Status readJson(const JsonValue& json, std::string& out);
// A view of the string in the document, for reading without a copy: valid
// while the document lives.
Status readJson(const JsonValue& json, std::string_view& out);
Status readJson(const JsonValue& json, bool& out);
Status readJson(const JsonValue& json, double& out);
// Whole numbers in any notation (3, 3.0, 3e0, not 3.5) within the type's range.
Status readJson(const JsonValue& json, std::int64_t& out);
Status readJson(const JsonValue& json, std::uint64_t& out);
// A JSON number of seconds, with fraction, since 2001-01-01 00:00:00 UTC.
Status readJson(const JsonValue& json, Date& out);

// Other integer types likewise, within their own range. Numbers written with
// a fraction or exponent count when whole (3.0, 1e3).
template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, std::int64_t> &&
           !std::same_as<I, std::uint64_t>)
Status readJson(const JsonValue& json, I& out);
// null reads as absent; anything else must read as T.
template <class T>
Status readJson(const JsonValue& json, std::optional<T>& out);
template <class T>
Status readJson(const JsonValue& json, std::vector<T>& out);
template <class T>
Status readJson(const JsonValue& json, std::map<std::string, T>& out);
// A JSON array in any order; repeated elements count once.
template <class T>
Status readJson(const JsonValue& json, std::set<T>& out);

// ---------------------------------------------------------------------------
// Implementation.

namespace json_detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Whole numbers in any notation (3, 3.0, 3e0) within [low, high]; the
// failure names the range.
Status readSigned(const JsonValue& json, std::int64_t low, std::int64_t high, std::int64_t& out);
Status readUnsigned(const JsonValue& json, std::uint64_t high, std::uint64_t& out);
}  // namespace json_detail

template <class E>
Status JsonValue::readEnum(E& out,
                           std::initializer_list<std::pair<std::string_view, E>> cases) const {
  if (auto text = stringView()) {
    for (const auto& [name, value] : cases) {
      if (name == *text) {
        out = value;
        return success();
      }
    }
  }
  // Names only, so the failure path needs no template of its own.
  std::vector<std::string_view> names;
  for (const auto& entry : cases) names.push_back(entry.first);
  return failEnum(names);
}

template <class Fn>
Status JsonValue::forEachElement(Fn&& fn) const {
  return eachElement(
      [](void* f, const JsonValue& element) -> Status {
        return (*static_cast<std::remove_reference_t<Fn>*>(f))(element);
      },
      const_cast<void*>(static_cast<const void*>(&fn)));
}

template <class Fn>
Status JsonValue::forEachMember(Fn&& fn) const {
  return eachMember(
      [](void* f, std::string_view key, const JsonValue& value) -> Status {
        return (*static_cast<std::remove_reference_t<Fn>*>(f))(key, value);
      },
      const_cast<void*>(static_cast<const void*>(&fn)));
}

template <class T>
std::optional<T> JsonValue::as() const {
  T value{};
  if (!readJson(*this, value).ok()) return std::nullopt;
  return value;
}

template <class T>
std::optional<T> JsonValue::get(std::string_view key) const {
  const std::optional<JsonValue> value = member(key);
  if (!value) return std::nullopt;
  return value->as<T>();
}

template <class T>
JsonFieldReader& JsonFieldReader::read(std::string_view key, T& field) {
  if (!status_.ok()) return *this;
  if constexpr (json_detail::IsOptional<T>::value) {
    add({key, &field,
         [](const JsonValue& value, void* out) -> Status {
           T& target = *static_cast<T*>(out);
           if (value.isNull()) {
             target.reset();
             return success();
           }
           return readJson(value, target.emplace());
         },
         [](void* out) { static_cast<T*>(out)->reset(); }});
  } else {
    add({key, &field,
         [](const JsonValue& value, void* out) -> Status {
           return readJson(value, *static_cast<T*>(out));
         },
         nullptr});
  }
  return *this;
}

template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, std::int64_t> &&
           !std::same_as<I, std::uint64_t>)
Status readJson(const JsonValue& json, I& out) {
  if constexpr (std::is_signed_v<I>) {
    std::int64_t wide = 0;
    Status status = json_detail::readSigned(json, std::numeric_limits<I>::min(),
                                            std::numeric_limits<I>::max(), wide);
    if (status.ok()) out = static_cast<I>(wide);
    return status;
  } else {
    std::uint64_t wide = 0;
    Status status = json_detail::readUnsigned(json, std::numeric_limits<I>::max(), wide);
    if (status.ok()) out = static_cast<I>(wide);
    return status;
  }
}

template <class T>
Status readJson(const JsonValue& json, std::optional<T>& out) {
  if (json.isNull()) {
    out.reset();
    return success();
  }
  return readJson(json, out.emplace());
}

template <class T>
Status readJson(const JsonValue& json, std::vector<T>& out) {
  out.clear();
  if (json.isArray()) out.reserve(json.size());
  return json.forEachElement(
      [&out](const JsonValue& element) { return readJson(element, out.emplace_back()); });
}

template <class T>
Status readJson(const JsonValue& json, std::map<std::string, T>& out) {
  out.clear();
  return json.forEachMember([&out](std::string_view key, const JsonValue& value) {
    auto [slot, inserted] = out.try_emplace(std::string(key));
    if (inserted) return readJson(value, slot->second);
    T repeated{};  // checked like the first, then dropped
    return readJson(value, repeated);
  });
}

template <class T>
Status readJson(const JsonValue& json, std::set<T>& out) {
  out.clear();
  return json.forEachElement([&out](const JsonValue& element) {
    T value{};
    Status status = readJson(element, value);
    if (status.ok()) out.insert(std::move(value));
    return status;
  });
}

template <class T>
Result<T> decodeJson(std::string_view text, const JsonLimits& limits) {
  Result<JsonDocument> document = parseJson(text, limits);
  if (!document.ok()) return document.error();
  T value{};
  if (Status status = readJson(document->root(), value); !status.ok()) return status.error();
  return value;
}

}  // namespace base
