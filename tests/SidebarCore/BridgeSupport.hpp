#pragma once

// A browser host as the bridge server sees it: a client of its Unix socket
// that writes and reads frames. Every wait is bounded.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sidebar::test {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Generous, since the machine may be busy; a passing test never waits it out.
inline constexpr Duration patience = 15s;

std::string frame(std::string_view body);
std::string lengthOnly(std::uint32_t length);

// A fresh folder with a short path (socket paths are limited), removed with
// everything in it at the end.
class ShortTempFolder {
 public:
  ShortTempFolder();
  ~ShortTempFolder();
  ShortTempFolder(const ShortTempFolder&) = delete;
  ShortTempFolder& operator=(const ShortTempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

class Peer {
 public:
  explicit Peer(const std::string& socketPath);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool sendRaw(std::string_view bytes);
  bool send(std::string_view body) { return sendRaw(frame(body)); }
  // The next frame's body; none at end of stream or when time is up.
  std::optional<std::string> receive(Duration timeout = patience);
  // True when the server has closed the connection (end of stream).
  bool closedByServer(Duration timeout = patience);
  void close();

 private:
  std::optional<std::string> readExact(std::size_t count, std::chrono::steady_clock::time_point deadline);
  int fd_ = -1;
};

// Polls `condition` every few milliseconds, calling `step` before each look,
// until it holds or time is up.
bool waitUntil(const std::function<bool()>& condition, const std::function<void()>& step = {},
               Duration timeout = patience);

}  // namespace sidebar::test
