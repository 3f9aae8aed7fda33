/*
 * Relays frames between Chrome's standard streams and a Unix socket, using one thread for each
 * direction. The input loop hands whole frames to sendToApp(), which drops them while app_ is -1.
 * The socket loop connects, publishes the descriptor under lock_, copies frames to Chrome until
 * the link ends, then withdraws the descriptor and tries again. Both output paths resume after
 * short writes, and writes to Chrome share stdoutLock_ so that two messages cannot interleave.
 */
#include "tavelin/Host.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tavelin/FrameBuffer.hpp"
#include "tavelin/RetrySchedule.hpp"

namespace tavelin {

namespace {

constexpr std::string_view appMessage = R"({"type":"app"})";
constexpr std::string_view appGoneMessage = R"({"type":"app-gone"})";
constexpr std::string_view waitingMessage = R"({"type":"waiting"})";

// Chrome is gone or the host is done: nothing is left to flush (all output is
// written straight to the descriptors), so end at once from either thread.
[[noreturn]] void finish() { _exit(0); }

// A pipe may accept only part of the bytes, so the view shrinks by what was taken until it is
// empty. An interrupted call is repeated, and any other failure leaves the output possibly cut in
// mid-frame.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, whatever the
    // process has set for that signal.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

ssize_t readSome(int fd, std::span<char> into) {
  while (true) {
    ssize_t n = ::read(fd, into.data(), into.size());
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return "/";
}

}  // namespace

std::string dataFolder() {
  if (const char* folder = std::getenv("SIDEBAR_DATA_DIR")) return folder;
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is ignored, as the XDG rule demands; SIDEBAR_DATA_DIR above is taken
  // as it stands, even when empty.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    base = xdg;
  else
    base = std::filesystem::path(homeFolder()) / ".local" / "share";
  return (base / "Drennick").string();
}

void writeHostLog(const std::string& folder, const std::string& socketPath) {
  std::string line = "host pid " + std::to_string(::getpid()) + " -> " + socketPath + "\n";
  std::string target = (std::filesystem::path(folder) / "host.log").string();
  // The temporary file lies in the same folder as its target, so rename() stays on one file system
  // and replaces the log in a single step.
  std::string temporary = target + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  bool written = writeAll(fd, line);
  // close() stands first in the condition so that it runs even after a failed write.
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) ::unlink(temporary.c_str());
}

Host::Host(std::string socketPath) : path_(std::move(socketPath)) {}

void Host::run() {
  // The detached thread keeps using this object, which holds only because inputLoop() never
  // returns and the process ends through _exit().
  std::thread([this] { socketLoop(); }).detach();
  inputLoop();
}

void Host::inputLoop() {
  FrameBuffer frames(maxFromChrome);
  while (true) {
    ssize_t n = readSome(STDIN_FILENO, frames.space());
    if (n <= 0) finish();
    frames.commit(static_cast<std::size_t>(n));
    if (!frames.ready().empty()) {
      sendToApp(frames.ready());
      frames.consumeReady();
    }
    // Checked after forwarding, so whole frames that came before the oversize one still reach the
    // application.
    if (frames.oversize()) finish();
  }
}

void Host::sendToApp(std::string_view frames) {
  int copy = -1;
  std::uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    if (app_ < 0) return;  // no application: Chrome's frames are dropped
    // Our own descriptor for the write, so the socket thread may close its
    // own at any moment without this write landing on a reused number.
    copy = ::fcntl(app_, F_DUPFD_CLOEXEC, 0);
    // Taken under the same lock as the copy, so the number belongs to exactly this connection.
    generation = generation_;
  }
  if (copy < 0) return;
  if (!sendAll(copy, frames)) {
    // Only the socket thread closes and reports; waking its read is enough.
    std::lock_guard guard(lock_);
    // The copy shares its socket with the original, so shutting it down ends the blocking read in
    // relayFromApp(). That returns control to socketLoop(), which does the cleanup.
    if (app_ >= 0 && generation_ == generation) ::shutdown(copy, SHUT_RDWR);
  }
  ::close(copy);
}

void Host::socketLoop() {
  RetrySchedule schedule;
  while (true) {
    int fd = connectToApp();
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(schedule.interval()));
      // failed() counts the interval just slept, so it must follow the sleep. The message goes out
      // after 25, 50 and 75 seconds, the last of these reached in five-second steps.
      if (schedule.failed()) tellChrome(waitingMessage);
      continue;
    }
    {
      std::lock_guard guard(lock_);
      app_ = fd;
      ++generation_;
    }
    tellChrome(appMessage);
    relayFromApp(fd);
    {
      // The descriptor is withdrawn before it is closed; otherwise sendToApp() could duplicate a
      // number that already belongs to something else.
      std::lock_guard guard(lock_);
      app_ = -1;
    }
    ::close(fd);
    tellChrome(appGoneMessage);
    schedule.reset();
  }
}

void Host::relayFromApp(int fd) {
  // A frame cut off when the link drops is never passed on: Chrome would read
  // the next message of the host as the rest of it.
  FrameBuffer frames(maxToChrome);
  while (true) {
    ssize_t n = readSome(fd, frames.space());
    if (n <= 0) return;
    frames.commit(static_cast<std::size_t>(n));
    while (frames.oversize()) frames.skipOversize();
    // A read may complete no frame at all, and then nothing is written and the partial bytes wait
    // for the next read.
    if (!frames.ready().empty()) {
      writeToChrome(frames.ready());
      frames.consumeReady();
    }
  }
}

int Host::connectToApp() const {
  // Keeps the copy below inside sun_path, with room for the terminating zero that the zeroed
  // address supplies.
  if (path_.size() > maxSocketPath) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path_.data(), path_.size());
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void Host::tellChrome(std::string_view message) {
  auto length = static_cast<std::uint32_t>(message.size());
  std::string frame(4 + message.size(), '\0');
  std::memcpy(frame.data(), &length, 4);
  std::memcpy(frame.data() + 4, message.data(), message.size());
  writeToChrome(frame);
}

void Host::writeToChrome(std::string_view bytes) {
  std::lock_guard guard(stdoutLock_);
  if (!writeAll(STDOUT_FILENO, bytes)) finish();
}

}  // namespace tavelin
