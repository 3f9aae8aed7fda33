#pragma once

// A browser host as the bridge server sees it: a client of its Unix socket
// that writes and reads frames (a 32-bit native-order length, then the
// body). Every wait is bounded. Used by the server's own tests and by the
// controller's, which talk to the server it starts.

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace testsupport {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Generous, since the machine may be busy; a passing test never waits it out.
inline constexpr Duration patience = 15s;

inline std::string lengthOnly(std::uint32_t length) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &length, 4);
  return bytes;
}

inline std::string frame(std::string_view body) {
  return lengthOnly(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

// A fresh folder with a short path (socket paths are limited), removed with
// everything in it at the end.
class ShortTempFolder {
 public:
  ShortTempFolder() {
    char pattern[] = "/tmp/bsXXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    path_ = made;
  }
  ~ShortTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ShortTempFolder(const ShortTempFolder&) = delete;
  ShortTempFolder& operator=(const ShortTempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

class Peer {
 public:
  explicit Peer(const std::string& socketPath) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || socketPath.size() >= sizeof address.sun_path) {
      if (fd >= 0) ::close(fd);
      return;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return;
    }
    fd_ = fd;
  }
  ~Peer() { close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool sendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool send(std::string_view body) { return sendRaw(frame(body)); }

  // The next frame's body; none at end of stream or when time is up.
  std::optional<std::string> receive(Duration timeout = patience) {
    auto deadline = Clock::now() + timeout;
    auto header = readExact(4, deadline);
    if (!header) return std::nullopt;
    std::uint32_t length;
    std::memcpy(&length, header->data(), 4);
    return readExact(length, deadline);
  }

  // True when the server has closed the connection (end of stream).
  bool closedByServer(Duration timeout = patience) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  using Clock = std::chrono::steady_clock;

  static int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
  }

  std::optional<std::string> readExact(std::size_t count, Clock::time_point deadline) {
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

  int fd_ = -1;
};

// Polls `condition` every few milliseconds, calling `step` before each look,
// until it holds or time is up.
inline bool waitUntil(const std::function<bool()>& condition, const std::function<void()>& step = {},
                      Duration timeout = patience) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (step) step();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

}  // namespace testsupport
