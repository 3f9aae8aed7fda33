/*
 * Parses JSON text into a simdjson document and reads typed values out of it. The parse functions
 * meet in JsonValueAccess::parse, which applies the limits and returns a JsonDocument that owns
 * the tree. A JsonValue is a copied simdjson element plus a pointer to its parent value, so a path
 * is put together only when asked for, and a parent must stay in place while its children are
 * used. JsonFieldReader settles a batch of queued fields in one pass over the object. The scalar
 * readers write their output only on success.
 */
#include "Base/JsonReader.hpp"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Base/JsonPath.hpp"

namespace base {

namespace dom = simdjson::dom;

// Lives on the heap behind JsonDocument's pointer, because elements hold the address of the
// dom::document, which must not change when the JsonDocument moves.
struct JsonDocument::Parsed {
  dom::document document;
};

// The one place that knows how a JsonValue holds its simdjson element.
struct JsonValueAccess {
  // Elements go in and out of element_ by memcpy, which is valid only for a trivially copyable
  // type; the size check keeps the copies inside the storage.
  static_assert(std::is_trivially_copyable_v<dom::element>);
  static_assert(sizeof(dom::element) == sizeof(JsonValue::element_));
  static_assert(alignof(dom::element) <= alignof(JsonValue));

  static dom::element element(const JsonValue& value) {
    dom::element element;
    std::memcpy(static_cast<void*>(&element), value.element_, sizeof element);
    return element;
  }

  static JsonValue root(dom::element element) {
    JsonValue value;
    std::memcpy(value.element_, static_cast<const void*>(&element), sizeof element);
    return value;
  }

  // Keeps the address of `parent` and a view of `key`, copying neither, so both must outlive the
  // value. Callers pass the key as the document stores it, not the one they searched for.
  static JsonValue member(dom::element element, const JsonValue& parent, std::string_view key) {
    JsonValue value = root(element);
    value.parent_ = &parent;
    value.key_ = key;
    return value;
  }

  static JsonValue item(dom::element element, const JsonValue& parent, std::size_t index) {
    JsonValue value = root(element);
    value.parent_ = &parent;
    value.index_ = index;
    value.isElement_ = true;
    return value;
  }

  // `padded`: the text is followed in memory by SIMDJSON_PADDING readable
  // bytes, so it need not be copied.
  static Result<JsonDocument> parse(std::string_view text, const JsonLimits& limits, bool padded);

  static void appendSegment(std::string& path, const JsonValue& value) {
    if (value.isElement_) {
      appendJsonPathIndex(path, value.index_);
    } else {
      appendJsonPathKey(path, value.key_);
    }
  }

  static const JsonValue* parent(const JsonValue& value) { return value.parent_; }
};

namespace {

std::string describe(dom::element element) {
  // The case already proves the type, so the value_unsafe calls below need no error check. Strings
  // and containers are named by kind only, which keeps their content out of the message.
  switch (element.type()) {
    case dom::element_type::NULL_VALUE:
      return "null";
    case dom::element_type::BOOL:
      return bool(element.get_bool().value_unsafe()) ? "true" : "false";
    case dom::element_type::STRING:
      return "a string";
    case dom::element_type::ARRAY:
      return "an array";
    case dom::element_type::OBJECT:
      return "an object";
    case dom::element_type::INT64:
      return std::to_string(element.get_int64().value_unsafe());
    case dom::element_type::UINT64:
      return std::to_string(element.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE: {
      char text[64];
      const double number = element.get_double().value_unsafe();
      // to_chars writes the shortest text that reads back as the same double, so 3.5 shows as 3.5;
      // that is far shorter than the buffer.
      const auto end = std::to_chars(text, text + sizeof text, number).ptr;
      return std::string(text, end);
    }
  }
  return "a value";
}

Error failType(const JsonValue& json, std::string_view expected) {
  return json.fail("expected " + std::string(expected) + ", got " +
                   describe(JsonValueAccess::element(json)));
}

Error failRange(const JsonValue& json, std::string_view low, std::string_view high) {
  return json.fail("expected a whole number from " + std::string(low) + " to " +
                   std::string(high) + ", got " + describe(JsonValueAccess::element(json)));
}

// The finite check is needed because trunc leaves infinity equal to itself; NaN fails as well.
bool isWhole(double number) { return std::isfinite(number) && std::trunc(number) == number; }

}  // namespace

// --- JsonValue ---

JsonValue::Type JsonValue::type() const {
  switch (JsonValueAccess::element(*this).type()) {
    case dom::element_type::NULL_VALUE:
      return Type::null;
    case dom::element_type::BOOL:
      return Type::boolean;
    case dom::element_type::STRING:
      return Type::string;
    case dom::element_type::ARRAY:
      return Type::array;
    case dom::element_type::OBJECT:
      return Type::object;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
      return Type::number;
  }
  return Type::null;
}

// Anything but an array or object counts as 0. simdjson keeps the count in 24 bits, so it stays at
// 16777215 for larger containers.
std::size_t JsonValue::size() const {
  const dom::element element = JsonValueAccess::element(*this);
  if (auto array = element.get_array(); !array.error()) return array.value_unsafe().size();
  if (auto object = element.get_object(); !object.error()) return object.value_unsafe().size();
  return 0;
}

std::string JsonValue::path() const {
  std::vector<const JsonValue*> chain;
  // Collects from the value upwards and is then read backwards: kind, 0, pinned becomes
  // pinned[0].kind. The root has no parent and is left out, so its path is empty.
  for (const JsonValue* value = this; JsonValueAccess::parent(*value) != nullptr;
       value = JsonValueAccess::parent(*value)) {
    chain.push_back(value);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    JsonValueAccess::appendSegment(path, **it);
  }
  return path;
}

JsonFieldReader JsonValue::fields() const& { return JsonFieldReader(*this); }

Error JsonValue::fail(std::string_view message) const {
  std::string where = path();
  // A fault at the root has no place to name, so the message stands without the ": " prefix.
  if (where.empty()) return Error{std::string(message)};
  return Error{where + ": " + std::string(message)};
}

Status JsonValue::failEnum(const std::vector<std::string_view>& names) const {
  std::string expected = "expected one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) expected += ", ";
    expected += quoteJsonText(names[i]);
  }
  // A string that is not among the names is shown itself, escaped and shortened; a value of
  // another type is only described.
  if (auto text = stringView()) return fail(expected + ", got " + quoteJsonText(*text));
  return fail(expected + ", got " + describe(JsonValueAccess::element(*this)));
}

// The view points into the document's own string storage and ends with the document.
std::optional<std::string_view> JsonValue::stringView() const {
  auto text = JsonValueAccess::element(*this).get_string();
  if (text.error()) return std::nullopt;
  return text.value_unsafe();
}

std::optional<JsonValue> JsonValue::member(std::string_view key) const& {
  auto object = JsonValueAccess::element(*this).get_object();
  if (object.error()) return std::nullopt;
  // A linear search like simdjson's own lookup, which also gives us the key
  // as the document stores it, so the child's path outlives `key`.
  for (dom::key_value_pair field : object.value_unsafe()) {
    // When the document repeats a key, the first one wins. The child points back at this value for
    // its path.
    if (field.key == key) return JsonValueAccess::member(field.value, *this, field.key);
  }
  return std::nullopt;
}

Status JsonValue::eachElement(Status (*call)(void*, const JsonValue&), void* fn) const {
  auto array = JsonValueAccess::element(*this).get_array();
  if (array.error()) return failType(*this, "an array");
  std::size_t index = 0;
  for (dom::element element : array.value_unsafe()) {
    // The JsonValue is a temporary that ends with this call, so the callback must keep neither it
    // nor children taken from it. The first failure stops the walk.
    Status status = call(fn, JsonValueAccess::item(element, *this, index++));
    if (!status.ok()) return status;
  }
  return success();
}

Status JsonValue::eachMember(Status (*call)(void*, std::string_view, const JsonValue&),
                             void* fn) const {
  auto object = JsonValueAccess::element(*this).get_object();
  if (object.error()) return failType(*this, "an object");
  for (dom::key_value_pair field : object.value_unsafe()) {
    // Members come in document order, and a repeated key is reported each time it occurs.
    Status status = call(fn, field.key, JsonValueAccess::member(field.value, *this, field.key));
    if (!status.ok()) return status;
  }
  return success();
}

// --- JsonFieldReader ---

JsonFieldReader::JsonFieldReader(const JsonValue& object) : object_(object) {
  // This early failure also makes readPending return before it unpacks the object.
  if (!object.isObject()) status_ = failType(object, "an object");
}

// Reads the queued fields in one pass, then settles those that found no member. The outcome
// follows the chain's order, not the document's: the earliest field in the chain that fails
// decides status_. A later field may already be filled by then, if its member came first in the
// document.
void JsonFieldReader::readPending() const {
  const std::size_t count = pending_;
  // Cleared before any work, so a second call does nothing unless more fields were queued.
  pending_ = 0;
  if (count == 0 || !status_.ok()) return;

  // Sized by maxPending, so pending_ must never go beyond that.
  bool found[maxPending] = {};
  std::size_t left = count;
  // The first field in the chain that failed, and how: fields after it are
  // not read, as a chain read field by field would stop there.
  std::size_t failedAt = count;
  Status failure = success();
  // Where the next member's field is looked for first: a document written
  // in the chain's order finds each at the first look.
  std::size_t next = 0;

  // Needs no error check: for anything but an object the constructor set status_, and the test
  // above returned.
  const dom::object object = JsonValueAccess::element(object_).get_object().value_unsafe();
  for (dom::key_value_pair member : object) {
    for (std::size_t look = 0; look < count; ++look) {
      std::size_t i = next + look;
      // Wraps round once: with count 4 and next 2 the fields are tried in the order 2, 3, 0, 1.
      if (i >= count) i -= count;
      const Pending& field = fields_[i];
      // A field takes one member only, so a repeat of a key the chain names once is passed over
      // and the first stands.
      if (found[i] || field.key != member.key) continue;
      found[i] = true;
      --left;
      next = i + 1 == count ? 0 : i + 1;
      // A field before the known failure is still read, since its own failure would come first.
      // With fields a, b, c and a document in the order c, b, a, a bad b sets failedAt to 1, and a
      // bad a then lowers it to 0.
      if (i < failedAt) {
        Status status = field.read(JsonValueAccess::member(member.value, object_, member.key),
                                   field.field);
        if (!status.ok()) {
          failedAt = i;
          failure = std::move(status);
        }
      }
      break;
    }
    // Once every field has its member, the rest are ignored (or repeats).
    if (left == 0) break;
  }

  // Stops at failedAt, because fields after the failure no longer matter.
  for (std::size_t i = 0; i < failedAt; ++i) {
    if (found[i]) continue;
    const Pending& field = fields_[i];
    // A key named twice in the chain: the pass gave the member to the first
    // field only, so this one looks it up by name.
    bool named = false;
    for (std::size_t j = 0; j < i && !named; ++j) named = fields_[j].key == field.key;
    if (named) {
      if (const std::optional<JsonValue> value = object_.member(field.key)) {
        Status status = field.read(*value, field.field);
        if (!status.ok()) {
          // Lowering failedAt to i also ends the loop after the continue below.
          failedAt = i;
          failure = std::move(status);
        }
        continue;
      }
    }
    // A null reset marks a required field. Its absence replaces a failure noted in the pass, as
    // this field stands earlier in the chain.
    if (field.reset == nullptr) {
      status_ = missing(field.key);
      return;
    }
    field.reset(field.field);
  }
  if (failedAt < count) status_ = std::move(failure);
}

// No value exists to call fail() on, so the key is added to the object's path by hand: today[3]
// and children give "today[3].children: required member is missing".
Status JsonFieldReader::missing(std::string_view key) const {
  std::string path = object_.path();
  appendJsonPathKey(path, key);
  return Error{path + ": required member is missing"};
}

// --- JsonDocument and parsing ---

JsonDocument::JsonDocument(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
// Defaulted here, where Parsed is complete, as unique_ptr needs that to delete it. A move keeps
// the tree but gives root_ a new address, so take members once the document is in its final place.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

// If simdjson's padding grew past ours, parseJsonInPlace would promise it readable bytes that may
// not exist.
static_assert(jsonPadding >= simdjson::SIMDJSON_PADDING);

Result<JsonDocument> parseJson(std::string_view text, const JsonLimits& limits) {
  return JsonValueAccess::parse(text, limits, false);
}

Result<JsonDocument> parseJsonInPlace(const std::string& text, const JsonLimits& limits) {
  // Spare capacity serves as the padding. With too little of it the text is copied as in
  // parseJson, so the call still works.
  return JsonValueAccess::parse(text, limits, text.capacity() - text.size() >= jsonPadding);
}

Result<JsonDocument> JsonValueAccess::parse(std::string_view text, const JsonLimits& limits, bool padded) {
  // Tested before any allocation, so an oversized text costs no memory.
  if (text.size() > limits.maxBytes) {
    return Result<JsonDocument>::failure("JSON text of " + std::to_string(text.size()) +
                                         " bytes is over the limit of " +
                                         std::to_string(limits.maxBytes) + " bytes");
  }
  // simdjson counts one level more than we do for a container that holds
  // something (see JsonLimits::maxDepth); the tests pin the two together.
  const std::size_t depth = std::min<std::size_t>(limits.maxDepth, 1u << 20) + 1;
  dom::parser parser;
  // Allocating up front puts the depth limit in force and gives lack of memory its own message.
  if (parser.allocate(std::max<std::size_t>(text.size(), 64), depth) != simdjson::SUCCESS) {
    return Result<JsonDocument>::failure("out of memory for a JSON text of " +
                                         std::to_string(text.size()) + " bytes");
  }
  auto parsed = std::make_unique<JsonDocument::Parsed>();
  // Without padding simdjson first copies the text into a padded buffer. The tree and its
  // unescaped strings go into parsed->document, so neither `text` nor the parser is needed
  // afterwards.
  auto root = parser.parse_into_document(parsed->document, text.data(), text.size(),
                                         /*realloc_if_needed=*/!padded);
  if (root.error() == simdjson::DEPTH_ERROR) {
    return Result<JsonDocument>::failure("JSON nested more than " +
                                         std::to_string(limits.maxDepth) + " levels deep");
  }
  if (root.error()) {
    return Result<JsonDocument>::failure(std::string("invalid JSON: ") +
                                         simdjson::error_message(root.error()));
  }
  JsonDocument document(std::move(parsed));
  document.root_ = JsonValueAccess::root(root.value_unsafe());
  return document;
}

Result<JsonDocument> parseJsonObject(std::string_view text, const JsonLimits& limits) {
  Result<JsonDocument> document = parseJson(text, limits);
  // A parse failure is passed on as it is; only a good document with another type at the top gets
  // the type error.
  if (document.ok() && !document->root().isObject()) {
    return failType(document->root(), "an object");
  }
  return document;
}

// --- Scalar readers ---

Status readJson(const JsonValue& json, std::string& out) {
  auto text = JsonValueAccess::element(json).get_string();
  if (text.error()) return failType(json, "a string");
  // Copies the text, so the string may outlive the document.
  out.assign(text.value_unsafe());
  return success();
}

Status readJson(const JsonValue& json, std::string_view& out) {
  auto text = JsonValueAccess::element(json).get_string();
  if (text.error()) return failType(json, "a string");
  // No copy is made: the view is valid only while the document lives.
  out = text.value_unsafe();
  return success();
}

Status readJson(const JsonValue& json, bool& out) {
  auto value = JsonValueAccess::element(json).get_bool();
  if (value.error()) return failType(json, "true or false");
  out = value.value_unsafe();
  return success();
}

Status readJson(const JsonValue& json, double& out) {
  const dom::element element = JsonValueAccess::element(json);
  switch (element.type()) {
    case dom::element_type::DOUBLE:
      out = element.get_double().value_unsafe();
      return success();
    case dom::element_type::INT64:
      // Integers are accepted as numbers too; beyond 2^53 they may round to the nearest double.
      out = static_cast<double>(element.get_int64().value_unsafe());
      return success();
    case dom::element_type::UINT64:
      out = static_cast<double>(element.get_uint64().value_unsafe());
      return success();
    default:
      return failType(json, "a number");
  }
}

Status json_detail::readSigned(const JsonValue& json, std::int64_t low, std::int64_t high,
                               std::int64_t& out) {
  // Reads into a 64-bit number first and checks the caller's range last, so one function serves
  // narrower types as well.
  const dom::element element = JsonValueAccess::element(json);
  std::int64_t number = 0;
  switch (element.type()) {
    case dom::element_type::INT64:
      number = element.get_int64().value_unsafe();
      break;
    case dom::element_type::UINT64:
      // simdjson uses this type only for values above the int64 range.
      return failRange(json, std::to_string(low), std::to_string(high));
    case dom::element_type::DOUBLE: {
      // 3.0 and 3e0 arrive here and pass as 3. 3.5 fails as a type error, while a whole 1e300
      // fails as out of range.
      const double whole = element.get_double().value_unsafe();
      if (!isWhole(whole)) return failType(json, "a whole number");
      // -2^63 is exact in a double; 2^63 is the first value past the range.
      if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) {
        return failRange(json, std::to_string(low), std::to_string(high));
      }
      // Converting a double outside the int64 range is undefined, so the test above must come
      // first.
      number = static_cast<std::int64_t>(whole);
      break;
    }
    default:
      return failType(json, "a whole number");
  }
  // With limits -128 and 127, the number 300 gives "expected a whole number from -128 to 127, got
  // 300".
  if (number < low || number > high) {
    return failRange(json, std::to_string(low), std::to_string(high));
  }
  out = number;
  return success();
}

Status json_detail::readUnsigned(const JsonValue& json, std::uint64_t high, std::uint64_t& out) {
  const dom::element element = JsonValueAccess::element(json);
  std::uint64_t number = 0;
  switch (element.type()) {
    case dom::element_type::INT64: {
      const std::int64_t signedNumber = element.get_int64().value_unsafe();
      // Must precede the cast, which would turn -1 into 18446744073709551615.
      if (signedNumber < 0) return failRange(json, "0", std::to_string(high));
      number = static_cast<std::uint64_t>(signedNumber);
      break;
    }
    case dom::element_type::UINT64:
      number = element.get_uint64().value_unsafe();
      break;
    case dom::element_type::DOUBLE: {
      const double whole = element.get_double().value_unsafe();
      if (!isWhole(whole)) return failType(json, "a whole number");
      // The bound is 2^64, exact in a double. The largest uint64 is not and would round up to it,
      // hence >= here.
      if (whole < 0 || whole >= 18446744073709551616.0) {
        return failRange(json, "0", std::to_string(high));
      }
      number = static_cast<std::uint64_t>(whole);
      break;
    }
    default:
      return failType(json, "a whole number");
  }
  if (number > high) return failRange(json, "0", std::to_string(high));
  out = number;
  return success();
}

Status readJson(const JsonValue& json, std::int64_t& out) {
  // With the full range as limits, the final check in readSigned always passes; only type errors
  // and numbers past 64 bits fail.
  return json_detail::readSigned(json, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max(), out);
}

Status readJson(const JsonValue& json, std::uint64_t& out) {
  return json_detail::readUnsigned(json, std::numeric_limits<std::uint64_t>::max(), out);
}

Status readJson(const JsonValue& json, Date& out) {
  double seconds = 0;
  // Goes through the double reader, so whole and fractional seconds both work and a wrong type is
  // reported as "expected a number".
  if (Status status = readJson(json, seconds); !status.ok()) return status;
  out = Date{seconds};
  return success();
}

}  // namespace base
