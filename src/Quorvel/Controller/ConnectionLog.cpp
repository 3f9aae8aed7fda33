#include "Quorvel/Controller/ConnectionLog.hpp"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <system_error>

#include "Base/Files.hpp"
#include "Base/FilesQueue.hpp"
#include "Base/Log.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app::ConnectionLog {

namespace {

namespace fs = std::filesystem;

// The log on disk; touched by the writing thread only.
struct Disk {
  fs::path folder;
  // The folder's mode is made owner-only before the first line is written.
  bool folderChecked = false;
  // A refused append is logged once, not at every event.
  bool refusalLogged = false;
};

// Where the lines go; set by the application delegate for its life.
struct Target {
  std::shared_ptr<const base::Clock> clock;
  std::shared_ptr<Disk> disk;
};

std::optional<Target>& target() {
  static std::optional<Target> current;
  return current;
}

// The thread that writes the lines, in the order they were added.
base::FilesQueue& writer() {
  static base::FilesQueue queue;
  return queue;
}

void write(Disk& disk, const std::string& text) {
  std::error_code error;
  if (!fs::is_directory(disk.folder, error)) return;
  if (!disk.folderChecked) {
    disk.folderChecked = true;
    base::Status reset = base::makeOwnerFolder(disk.folder, base::ExistingFolder::resetMode);
    if (!reset.ok()) base::logLine("connection log: " + reset.message());
  }
  const fs::path log = disk.folder / fileName;
  // One write with O_APPEND, never through a link, and a new file is 0600
  // from its creation.
  base::Status appended = base::appendLine(log, text);
  if (!appended.ok()) {
    if (!disk.refusalLogged) base::logLine("connection log: " + appended.message());
    disk.refusalLogged = true;
    return;
  }
  std::uintmax_t size = fs::file_size(log, error);
  if (error || size <= sizeLimit) return;
  const fs::path old = disk.folder / oldFileName;
  fs::remove(old, error);
  fs::rename(log, old, error);
}

}  // namespace

void attach(fs::path folder, std::shared_ptr<const base::Clock> clock) {
  target() = Target{std::move(clock), std::make_shared<Disk>(Disk{std::move(folder)})};
}

void detach() {
  flush();
  target().reset();
}

void flush() { writer().flush(); }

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
  // Dated now, on the main thread; written when the writer comes to it.
  writer().post([disk = where->disk, text = line(where->clock->now(), event, profile, folder, detail)] {
    write(*disk, text);
  });
}

}  // namespace app::ConnectionLog
