#include "Quorvel/Controller/ConnectionLog.hpp"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <system_error>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app::ConnectionLog {

namespace {

namespace fs = std::filesystem;

// Where the lines go; set by the application delegate for its life.
struct Target {
  fs::path folder;
  std::shared_ptr<const base::Clock> clock;
  // The folder's mode is made owner-only before the first line is written.
  bool folderChecked = false;
  // A refused append is logged once, not at every event.
  bool refusalLogged = false;
};

std::optional<Target>& target() {
  static std::optional<Target> current;
  return current;
}

}  // namespace

void attach(fs::path folder, std::shared_ptr<const base::Clock> clock) {
  target() = Target{std::move(folder), std::move(clock)};
}

void detach() { target().reset(); }

std::string timestamp(base::Date at) {
  double unix = std::floor(at.unix());
  // Beyond what the calendar functions take, the epoch stands in.
  if (!std::isfinite(unix) || std::fabs(unix) > 1e15) unix = 0;
  time_t seconds = static_cast<time_t>(unix);
  tm utc{};
  if (::gmtime_r(&seconds, &utc) == nullptr) return "1970-01-01T00:00:00Z";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string line(base::Date at, std::string_view event, const std::optional<std::string>& profile,
                 const std::optional<std::string>& folder, const std::optional<std::string>& detail) {
  std::string text = timestamp(at);
  text += ' ';
  text += event;
  text += " profile=" + TestRecorder::hash(profile);
  text += " folder=" + TestRecorder::hash(folder);
  if (detail) text += " " + base::escapeControl(*detail);
  return text;
}

void add(std::string_view event, const std::optional<std::string>& profile,
         const std::optional<std::string>& folder, const std::optional<std::string>& detail) {
  std::optional<Target>& where = target();
  if (!where) return;
  std::error_code error;
  if (!fs::is_directory(where->folder, error)) return;
  if (!where->folderChecked) {
    where->folderChecked = true;
    base::Status reset = base::makeOwnerFolder(where->folder, base::ExistingFolder::resetMode);
    if (!reset.ok()) base::logLine("connection log: " + reset.message());
  }
  const fs::path log = where->folder / fileName;
  // One write with O_APPEND, never through a link, and a new file is 0600
  // from its creation.
  base::Status appended = base::appendLine(log, line(where->clock->now(), event, profile, folder, detail));
  if (!appended.ok()) {
    if (!where->refusalLogged) base::logLine("connection log: " + appended.message());
    where->refusalLogged = true;
    return;
  }
  std::uintmax_t size = fs::file_size(log, error);
  if (error || size <= sizeLimit) return;
  const fs::path old = where->folder / oldFileName;
  fs::remove(old, error);
  fs::rename(log, old, error);
}

}  // namespace app::ConnectionLog
