#pragma once

// A quick, strict reader of records straight from their JSON text: one walk
// from front to back with no tree in between, each string made once, where it
// is kept. It reads only the plain form of a record (every member one that
// the reader names, each once; strings without escaped surrogates; whole
// numbers written as such) and gives up on anything else.
//
// The document reader (Base/JsonReader.hpp) has the last word: a text the
// scan gave up on, or that is not JSON at all, is read again by it, for the
// value or for the error with its path. So a scan never reads a text
// otherwise than the document reader does; it reads the usual one sooner.
//
//   base::JsonScan scan(text, limits);
//   MyRecord record;
//   if (scanJson(scan, record) && scan.finish()) return record;
//   return base::decodeJson<MyRecord>(text, limits);  // the answer, or the error
//
// A type takes part by a free function in its namespace, found by
// argument-dependent lookup, which returns false once the scan gave up:
//
//   bool scanJson(base::JsonScan& scan, MyType& out) {
//     return base::JsonScanFields(scan).read("id", out.id).read("url", out.url).done();
//   }

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base/Check.hpp"
#include "Base/Clock.hpp"
#include "Base/JsonReader.hpp"

namespace base {

class JsonScan {
 public:
  // `text` must outlive the scan. A text over the limits, or that is not
  // UTF-8, is given up at once.
  explicit JsonScan(std::string_view text, const JsonLimits& limits = {});

  bool failed() const { return failed_; }
  // Gives up on the text: every later step fails. Returns false.
  bool giveUp() {
    failed_ = true;
    return false;
  }

  // An object: beginObject, then nextKey until it returns false, which it
  // does after the closing brace and on a failure (see failed()). After each
  // key the member's value is read.
  bool beginObject();
  bool nextKey(std::string_view& key);
  // A key as a map has it, escapes and all.
  bool nextKey(std::string& key);
  // An array likewise: nextElement is true while an element follows.
  bool beginArray();
  bool nextElement();

  // Passes a null and says so; anything else is left for the next read.
  bool null();
  bool read(std::string& out);
  // A string without escapes, as it stands in the text.
  bool readPlain(std::string_view& out);
  bool read(bool& out);
  // A number written without fraction or exponent that fits in 64 bits.
  bool readWhole(std::int64_t& out);
  bool read(double& out);

  // After the top value: whether only white space follows.
  bool finish();

 private:
  void skipSpace();
  // Passes a number and gives where it ends and whether it is written whole.
  bool number(const char*& start, bool& whole);
  bool closes(char bracket);

  const char* at_;
  const char* end_;
  std::size_t depth_ = 0;
  std::size_t maxDepth_;
  bool failed_ = false;
  // Whether the container begun last has had no element or member yet.
  bool first_ = false;
};

// Reads the members of an object into the fields of a record, in one pass,
// as JsonFieldReader does: an optional field may be missing or null, any
// other is required. The scan gives up on a member no field names, on a
// repeated one and on a missing required one.
class JsonScanFields {
 public:
  explicit JsonScanFields(JsonScan& scan) : scan_(scan) {}
  JsonScanFields(const JsonScanFields&) = delete;
  JsonScanFields& operator=(const JsonScanFields&) = delete;

  template <class T>
  JsonScanFields& read(std::string_view key, T& field);
  // Reads the object; false when the scan gave up.
  bool done();

 private:
  struct Field {
    std::string_view key;
    void* field;
    bool (*read)(JsonScan& scan, void* field);
    // For optional fields only: what a missing member leaves.
    void (*reset)(void* field);
  };
  static constexpr std::size_t maxFields = 16;

  JsonScan& scan_;
  Field fields_[maxFields];
  std::size_t count_ = 0;
};

// --- scanJson: the readers that records are composed of. ---

inline bool scanJson(JsonScan& scan, std::string& out) { return scan.read(out); }
inline bool scanJson(JsonScan& scan, bool& out) { return scan.read(out); }
inline bool scanJson(JsonScan& scan, double& out) { return scan.read(out); }
inline bool scanJson(JsonScan& scan, Date& out) {
  double seconds = 0;
  if (!scan.read(seconds)) return false;
  out = Date{seconds};
  return true;
}

template <std::integral I>
  requires(!std::same_as<I, bool>)
bool scanJson(JsonScan& scan, I& out) {
  std::int64_t whole = 0;
  if (!scan.readWhole(whole)) return false;
  if (!std::in_range<I>(whole)) return scan.giveUp();
  out = static_cast<I>(whole);
  return true;
}

template <class T>
bool scanJson(JsonScan& scan, std::optional<T>& out) {
  if (scan.null()) {
    out.reset();
    return true;
  }
  return scanJson(scan, out.emplace());
}

// The elements of an array appended to a list that has emplace_back.
template <class List>
bool scanJsonList(JsonScan& scan, List& out) {
  out.clear();
  if (!scan.beginArray()) return false;
  while (scan.nextElement()) {
    if (!scanJson(scan, out.emplace_back())) return false;
  }
  return !scan.failed();
}

template <class T>
bool scanJson(JsonScan& scan, std::vector<T>& out) {
  return scanJsonList(scan, out);
}

// Repeated elements count once, as readJson has it.
template <class T>
bool scanJson(JsonScan& scan, std::set<T>& out) {
  out.clear();
  if (!scan.beginArray()) return false;
  while (scan.nextElement()) {
    T value{};
    if (!scanJson(scan, value)) return false;
    out.insert(std::move(value));
  }
  return !scan.failed();
}

template <class T>
bool scanJson(JsonScan& scan, std::map<std::string, T>& out) {
  out.clear();
  if (!scan.beginObject()) return false;
  std::string key;
  while (scan.nextKey(key)) {
    auto [slot, inserted] = out.try_emplace(std::move(key));
    if (!inserted) return scan.giveUp();
    if (!scanJson(scan, slot->second)) return false;
  }
  return !scan.failed();
}

template <class T>
JsonScanFields& JsonScanFields::read(std::string_view key, T& field) {
  QV_CHECK(count_ < maxFields);
  if constexpr (json_detail::IsOptional<T>::value) {
    fields_[count_++] = {key, &field,
                         [](JsonScan& scan, void* out) { return scanJson(scan, *static_cast<T*>(out)); },
                         [](void* out) { static_cast<T*>(out)->reset(); }};
  } else {
    fields_[count_++] = {key, &field,
                         [](JsonScan& scan, void* out) { return scanJson(scan, *static_cast<T*>(out)); },
                         nullptr};
  }
  return *this;
}

}  // namespace base
