/*
 * Makes and reads script results as values tagged by kind_. Each factory starts from a missing
 * value and sets the tag and one field, leaving the others at their defaults, so the defaulted
 * comparison sees only real differences. Readers check the tag before touching a field.
 */
#include "Quorvel/Browsers/ScriptValue.hpp"

#include <limits>
#include <utility>

namespace app {

ScriptValue ScriptValue::boolean(bool value) {
  ScriptValue v;
  v.kind_ = Kind::boolean;
  v.boolean_ = value;
  return v;
}

ScriptValue ScriptValue::integer(std::int64_t value) {
  ScriptValue v;
  v.kind_ = Kind::integer;
  v.integer_ = value;
  return v;
}

ScriptValue ScriptValue::text(std::string value) {
  ScriptValue v;
  v.kind_ = Kind::text;
  v.text_ = std::move(value);
  return v;
}

ScriptValue ScriptValue::list(std::vector<ScriptValue> items) {
  ScriptValue v;
  v.kind_ = Kind::list;
  v.items_ = std::move(items);
  return v;
}

int ScriptValue::numberOfItems() const {
  return kind_ == Kind::list ? static_cast<int>(items_.size()) : 0;
}

const ScriptValue& ScriptValue::item(int index) const {
  // One shared constant lets a reference be returned for an absent item, so chained calls such as
  // item(3).item(1) stay valid.
  static const ScriptValue missingValue;
  // Index 0 must be refused here, as index - 1 would wrap when made unsigned.
  if (kind_ != Kind::list || index < 1 || static_cast<std::size_t>(index) > items_.size()) {
    return missingValue;
  }
  return items_[static_cast<std::size_t>(index - 1)];
}

std::int32_t ScriptValue::int32Value() const {
  // Out-of-range integers read as 0 instead of being cut down: 2147483648 gives 0.
  if (kind_ != Kind::integer || integer_ < std::numeric_limits<std::int32_t>::min() ||
      integer_ > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(integer_);
}

bool ScriptValue::booleanValue() const { return kind_ == Kind::boolean && boolean_; }

std::optional<std::string> ScriptValue::stringValue() const {
  if (kind_ != Kind::text) return std::nullopt;
  return text_;
}

}  // namespace app
