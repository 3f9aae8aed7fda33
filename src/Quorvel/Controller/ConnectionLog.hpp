#pragma once

// The connection log, "connections.log" in the data folder: the
// application's start, its browser connections coming and going, pause and
// resume, one line each:
//
//   2026-03-01T12:00:00Z hello profile=1a2b3c4d folder=5e6f7a8b Chrome 126
//
// Profile ids and folder names are written only as the first 8 hexadecimal
// digits of their SHA-256 digest, never in the clear; an absent one is "-".
// A log that grows past 200,000 bytes becomes "connections.old.log"
// (replacing the older one) and the next line starts a new file. The file
// is owner-only (0600) from the moment it exists. Nothing reads it back, and
// it never reports or logs a failure of its own.
//
// The application delegate says where the log lives and which clock dates
// its lines for as long as it runs (`attach`); until then, and when the data
// folder does not exist, `add` writes nothing. Main thread only; the lines
// are written in order on a thread of their own, so a slow disk never holds
// up the main thread, and `detach` waits until they are all written.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Base/Clock.hpp"

namespace app::ConnectionLog {

inline constexpr std::string_view fileName = "connections.log";
inline constexpr std::string_view oldFileName = "connections.old.log";
// A log larger than this after a write is rotated.
inline constexpr std::uintmax_t sizeLimit = 200'000;

// Lines go to `folder`, dated by `clock`, until detach().
void attach(std::filesystem::path folder, std::shared_ptr<const base::Clock> clock);
// Waits for the lines added so far, then writes no more.
void detach();
// Blocks until every line added so far is written.
void flush();

// Appends one line for `event`. The detail is written last, as given, with
// control characters escaped (it may carry text a browser sent).
void add(std::string_view event, const std::optional<std::string>& profile = std::nullopt,
         const std::optional<std::string>& folder = std::nullopt,
         const std::optional<std::string>& detail = std::nullopt);

// The line (without its line feed) for an event at `at`.
std::string line(base::Date at, std::string_view event, const std::optional<std::string>& profile,
                 const std::optional<std::string>& folder, const std::optional<std::string>& detail);

// ISO 8601 in UTC to the whole second, with the zone letter: "2026-03-01T09:30:00Z".
std::string timestamp(base::Date at);

}  // namespace app::ConnectionLog
