#pragma once

// The test-session recorder: a trace of what the controller does, written
// while the preference "recordTestSession" is on, with identifiers hashed.
//
// Each recording is a new file in the data folder, named for the local time
// of its first line ("test-session-20260301-130000.log"), owner-only (0600)
// from the moment it exists, appended to line by line:
//
//   12:00:00.250 active window=1 profile=1a2b3c4d
//
// (the time of day in UTC with milliseconds, the event, then each field as
// key=value in the order given). Logging while the preference is off ends
// the recording, so switching it on again starts a new file. A file that
// cannot be written is logged once per recording; the trace then misses
// its lines and the application goes on.
//
// The application delegate says where recordings go, which preferences
// switch them and which clock dates them, for as long as it runs
// (`attach`); until then `log` writes nothing. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <filesystem>
#include <memory>

#include "Base/Clock.hpp"
#include "Base/Defaults.hpp"
#include "Base/Geometry.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace app::TestRecorder {

// Keys and values in the order written.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The preference that switches recording on.
inline constexpr std::string_view recordKey = sidebar::preference::recordTestSession;

// Recordings go to `folder`, switched by `defaults`, dated by `clock`, until
// detach(). Both must stay alive until then.
void attach(std::filesystem::path folder, base::Defaults& defaults, std::shared_ptr<const base::Clock> clock);
void detach();

// Writes one trace line for `event` while recording is on.
void log(std::string_view event, const Fields& fields);

// The recording's file now; none while recording is off.
std::optional<std::filesystem::path> file();

// "test-session-yyyyMMdd-HHmmss.log" for that moment in the local time zone.
std::string fileName(base::Date at);
// "HH:mm:ss.SSS" of that moment in UTC.
std::string timeOfDay(base::Date at);

// The first 4 bytes of the SHA-256 digest of the UTF-8 text as 8 lower-case
// hexadecimal digits; "-" for no text.
std::string hash(const std::optional<std::string>& text);

// "x,y,widthxheight" of the rectangle made non-negative, each value truncated
// toward zero ("261,25,1179x875"). A value that is not finite, or beyond
// what a 64-bit integer holds, is written as 0 so that the trace goes on.
std::string rect(const base::Rect& rect);

}  // namespace app::TestRecorder
