#pragma once

// The result of a script, read the way the scripting bridge hands results
// back: a descriptor that is a missing value, a boolean, an integer, a text or
// a list of further descriptors. List items are numbered from 1, and asking
// for an item that is not there gives a missing value, so a reader can walk a
// result of the wrong shape without checks at every step and simply read
// zeros, falses and absent texts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

class ScriptValue {
 public:
  enum class Kind { missing, boolean, integer, text, list };

  // A missing value (what a script returns for "missing value", and what any
  // item outside a list reads as).
  ScriptValue() = default;

  static ScriptValue boolean(bool value);
  static ScriptValue integer(std::int64_t value);
  static ScriptValue text(std::string value);
  static ScriptValue list(std::vector<ScriptValue> items);

  Kind kind() const { return kind_; }
  bool isList() const { return kind_ == Kind::list; }

  // The number of items of a list; 0 for anything else.
  int numberOfItems() const;
  // Item `index` of a list, counted from 1; a missing value when this is not
  // a list or has no such item.
  const ScriptValue& item(int index) const;

  // An integer within the signed 32-bit range; 0 for anything else.
  std::int32_t int32Value() const;
  // A boolean's truth value; false for anything else.
  bool booleanValue() const;
  // A text's characters (possibly empty); absent for anything else.
  std::optional<std::string> stringValue() const;

  bool operator==(const ScriptValue&) const = default;

 private:
  Kind kind_ = Kind::missing;
  bool boolean_ = false;
  std::int64_t integer_ = 0;
  std::string text_;
  std::vector<ScriptValue> items_;
};

}  // namespace app
