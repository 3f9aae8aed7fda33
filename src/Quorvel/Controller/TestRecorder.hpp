#pragma once

// The test-session recorder: a trace of what the controller does, written
// while the preference "recordTestSession" is on, with identifiers hashed.
//
// STAND-IN for the recorder's trace file, not built yet: `log` writes
// nothing; `hash` and `rect` already give their final forms, since the
// controller builds its fields with them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base/Geometry.hpp"

namespace app::TestRecorder {

// Keys and values in the order written.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Writes one trace line for `event` while recording is on. Stand-in: nothing.
void log(std::string_view event, const Fields& fields);

// The first 4 bytes of the SHA-256 digest of the UTF-8 text as 8 lower-case
// hexadecimal digits; "-" for no text.
std::string hash(const std::optional<std::string>& text);

// "x,y,widthxheight" of the rectangle made non-negative, each value truncated
// toward zero ("261,25,1179x875"). A value that is not finite, or beyond
// what a 64-bit integer holds, is written as 0 so that the trace goes on.
std::string rect(const base::Rect& rect);

}  // namespace app::TestRecorder
