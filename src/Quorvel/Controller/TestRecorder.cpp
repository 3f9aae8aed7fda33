/*
 * Writes the trace one line at a time: log() checks the preference, settles the file, builds the
 * line and hands it to append(), which opens and closes the file for that line, so no descriptor
 * is held between events. The state is one static Target that attach() replaces whole and detach()
 * clears. The text helpers fileName, timeOfDay, hash and rect use none of it and work without a
 * target.
 */
#include "Quorvel/Controller/TestRecorder.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Base/Log.hpp"

namespace app::TestRecorder {

namespace {

namespace fs = std::filesystem;

struct Target {
  fs::path folder;
  base::Defaults* defaults = nullptr;
  std::shared_ptr<const base::Clock> clock;
  // The recording's file, once its first line was asked for.
  std::optional<fs::path> file;
  // Whether this recording's failure to write was logged.
  bool failureLogged = false;
};

std::optional<Target>& target() {
  static std::optional<Target> current;
  return current;
}

// A write may take only part of the bytes, so the view shrinks by what was taken and the rest is
// tried again.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends the line; the file is made owner-only if it does not exist yet.
// Nothing here follows a symbolic link.
std::optional<std::string> append(const fs::path& path, std::string_view line) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::string(std::strerror(errno));
  bool ok = writeAll(fd, line);
  // Read before close(), which may change errno.
  int error = errno;
  ::close(fd);
  if (!ok) return std::string(std::strerror(error));
  return std::nullopt;
}

// Rounds down, not toward zero, to agree with the fraction in timeOfDay: -0.25 gives second -1 and
// 750 milliseconds, which is 23:59:59.750.
std::time_t seconds(base::Date at) { return static_cast<std::time_t>(std::floor(at.unix())); }

}  // namespace

void attach(fs::path folder, base::Defaults& defaults, std::shared_ptr<const base::Clock> clock) {
  target() = Target{.folder = std::move(folder), .defaults = &defaults, .clock = std::move(clock)};
}

void detach() { target().reset(); }

std::optional<fs::path> file() {
  if (!target()) return std::nullopt;
  return target()->file;
}

std::string fileName(base::Date at) {
  std::time_t time = seconds(at);
  std::tm local{};
  ::localtime_r(&time, &local);
  char text[64];
  std::strftime(text, sizeof text, "test-session-%Y%m%d-%H%M%S.log", &local);
  return text;
}

std::string timeOfDay(base::Date at) {
  const double unix = at.unix();
  std::time_t time = seconds(at);
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  int millis = static_cast<int>(std::floor((unix - std::floor(unix)) * 1000));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", utc.tm_hour, utc.tm_min, utc.tm_sec, millis % 1000);
  return text;
}

void log(std::string_view event, const Fields& fields) {
  if (!target()) return;
  Target& t = *target();
  // Read at each call, so turning the preference off and on with no event in between continues the
  // same file.
  if (!t.defaults || !t.defaults->boolValue(recordKey).value_or(false)) {
    t.file.reset();
    return;
  }
  const base::Date now = t.clock->now();
  if (!t.file) {
    t.file = t.folder / fileName(now);
    t.failureLogged = false;
  }
  std::string line = timeOfDay(now) + " " + std::string(event);
  for (const auto& [key, value] : fields) line += " " + key + "=" + value;
  line += "\n";
  if (std::optional<std::string> error = append(*t.file, line); error && !t.failureLogged) {
    t.failureLogged = true;
    base::logLine("couldn't write the test session " + t.file->string() + ": " + *error);
  }
}

std::string hash(const std::optional<std::string>& text) {
  if (!text) return "-";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length check ensures that the four bytes printed below were filled in.
  if (EVP_Digest(text->data(), text->size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 4) {
    return "-";
  }
  char out[9];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
  return out;
}

namespace {

std::string whole(double value) {
  // Beyond ±2^63 a double no longer converts to a 64-bit integer.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return "0";
  // Going through an integer also drops the sign of small negatives: -0.5 is written as 0, not -0.
  return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

}  // namespace

std::string rect(const base::Rect& r) {
  // A negative width extends to the left of x: x 10 with width -4 gives left edge 6 and width 4.
  double x = std::min(r.x(), r.x() + r.width());
  double y = std::min(r.y(), r.y() + r.height());
  return whole(x) + "," + whole(y) + "," + whole(std::fabs(r.width())) + "x" + whole(std::fabs(r.height()));
}

}  // namespace app::TestRecorder
