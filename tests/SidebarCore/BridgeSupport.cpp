/*
 * Builds length-prefixed messages and exchanges them over a Unix stream socket, with a temporary
 * folder and a polling wait to support tests. A message is four bytes of length in host byte
 * order, then the body; frame writes that layout and Peer::receive reads it back. Peer owns one
 * descriptor, which stays unset when connecting fails.
 */
#include "SidebarCore/BridgeSupport.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace sidebar::test {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped at zero because poll treats a negative timeout as wait forever; at zero it still
  // reports data that has already arrived.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::string frame(std::string_view body) {
  return lengthOnly(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

std::string lengthOnly(std::uint32_t length) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &length, 4);
  return bytes;
}

ShortTempFolder::ShortTempFolder() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/bsXXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) std::abort();
  path_ = made;
}

ShortTempFolder::~ShortTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Peer::Peer(const std::string& socketPath) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict bound leaves room for the terminating zero supplied by the zeroed struct.
  if (fd < 0 || socketPath.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

Peer::~Peer() { close(); }

void Peer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Peer::sendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE
    // that would kill the process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> Peer::readExact(std::size_t count, Clock::time_point deadline) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    pollfd entry{fd_, POLLIN, 0};
    int ready = ::poll(&entry, 1, remainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::recv(fd_, bytes.data() + filled, count - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::optional<std::string> Peer::receive(Duration timeout) {
  auto deadline = Clock::now() + timeout;
  auto header = readExact(4, deadline);
  if (!header) return std::nullopt;
  std::uint32_t length;
  std::memcpy(&length, header->data(), 4);
  // Header and body share one deadline. A length of 0 skips the read loop and yields an empty
  // string, not nullopt.
  return readExact(length, deadline);
}

bool Peer::closedByServer(Duration timeout) {
  pollfd entry{fd_, POLLIN, 0};
  if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char byte;
  // Unread data makes this false and loses one byte, so a later receive would start misaligned.
  return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
}

bool waitUntil(const std::function<bool()>& condition, const std::function<void()>& step,
               Duration timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    // Step runs before the first check, so even a zero timeout gets one full attempt.
    if (step) step();
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

}  // namespace sidebar::test
