/*
 * Builds one line per event and hands it to a capturing sink if one is set, otherwise to standard
 * error. The message is escaped first, the prefix is not, so both destinations get the same text
 * apart from the final newline. ScopedLogCapture swaps the shared sink and later restores the one
 * it replaced, so nested captures must end innermost first.
 */
#include "Base/Log.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace base {

namespace {

// Guards the test capture only; standard error is written with one write(2)
// per line, which keeps lines from different threads whole.
std::mutex captureMutex;
std::function<void(std::string_view)> capture;

void appendHex(std::string& out, unsigned char byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

}  // namespace

std::string escapeControl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      appendHex(out, byte);
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += "\\u00";
      appendHex(out, static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void logLine(std::string_view prefix, std::string_view message) {
  std::string line(prefix);
  line += escapeControl(message);
  {
    std::lock_guard lock(captureMutex);
    if (capture) {
      // Runs with the mutex held, so the sink must not log or start or end a capture itself.
      capture(line);
      return;
    }
  }
  line += '\n';
  std::string_view rest = line;
  // write may accept only part of the line, so the loop continues from the first unwritten byte.
  while (!rest.empty()) {
    ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a failing log
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

ScopedLogCapture::ScopedLogCapture(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(captureMutex);
  previous_ = std::exchange(capture, std::move(sink));
}

ScopedLogCapture::~ScopedLogCapture() {
  std::lock_guard lock(captureMutex);
  capture = std::move(previous_);
}

}  // namespace base
