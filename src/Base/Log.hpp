#pragma once

// One line per event to standard error, where the desktop session's log
// collects it. Lines begin with a prefix the caller chooses: "Sidebar: " for
// the application's own events, "Sidebar test: " for what test mode adds.
//
//   base::logLine("save failed: " + status.message());
//   base::logLine(base::testLogPrefix, "session recording started");
//
// Control characters in the message are escaped, so one event is always one
// line and text a peer sent cannot forge further lines or drive the terminal.

#include <functional>
#include <string>
#include <string_view>

namespace base {

inline constexpr std::string_view logPrefix = "Sidebar: ";
inline constexpr std::string_view testLogPrefix = "Sidebar test: ";

// Writes `prefix`, then `message` with control characters escaped, then a
// newline, in one write. Safe from any thread.
void logLine(std::string_view prefix, std::string_view message);
inline void logLine(std::string_view message) { logLine(logPrefix, message); }

// `text` with every control character escaped: "\n", "\r", "\t", other C0
// characters and DEL as "\xHH", and the UTF-8 forms of the C1 controls
// (U+0080 to U+009F) as "\u00HH". Everything else, including other UTF-8 and
// backslashes, is kept, so escaping twice changes nothing more.
std::string escapeControl(std::string_view text);

// For tests: while alive, log lines (prefix included, without the newline) go
// to `sink` instead of standard error. Not nested across threads; make it on
// the test's thread before anything logs.
class ScopedLogCapture {
 public:
  explicit ScopedLogCapture(std::function<void(std::string_view)> sink);
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  ~ScopedLogCapture();

 private:
  std::function<void(std::string_view)> previous_;
};

}  // namespace base
