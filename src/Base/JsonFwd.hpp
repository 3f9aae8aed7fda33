#pragma once

// The JSON types a record's header names in its readJson and writeJson
// declarations, declared without their definitions (Base/Json.hpp has them):
// the document reader's value, the streaming writer, the reader's limits and
// the tree writeJson answers.

#include <nlohmann/json_fwd.hpp>

namespace base {
class JsonStream;
class JsonValue;
struct JsonLimits;
}  // namespace base
