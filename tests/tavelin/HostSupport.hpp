#pragma once

// The two sides of a running host, as tests see them: HostProcess is Chrome
// (pipes on the host's standard input and output), FakeApp is the
// application (a listening Unix socket). Every wait is bounded.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelin::test {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Generous, since the machine may be busy; a passing test never waits it out.
inline constexpr Duration patience = 15s;

std::string frame(std::string_view body);
std::string lengthOnly(std::uint32_t length);

// A fresh folder with a short path (socket paths are limited), removed with
// everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Whole reads and writes on a descriptor, bounded by a deadline.
bool writeAllTo(int fd, std::string_view bytes);
std::optional<std::string> readExactFrom(int fd, std::size_t count, Duration timeout = patience);
// One frame's body.
std::optional<std::string> readFrameFrom(int fd, Duration timeout = patience);

class HostProcess {
 public:
  // Starts the host with our environment less SIDEBAR_DATA_DIR and
  // XDG_DATA_HOME, plus `environment`.
  explicit HostProcess(std::vector<std::pair<std::string, std::string>> environment);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  pid_t pid() const { return pid_; }
  int input() const { return input_; }
  int output() const { return output_; }

  bool send(std::string_view body) { return writeAllTo(input_, frame(body)); }
  std::optional<std::string> receive(Duration timeout = patience) {
    return readFrameFrom(output_, timeout);
  }
  void closeInput();
  void closeOutput();

  // The exit status, once the host has ended within the timeout.
  std::optional<int> waitForExit(Duration timeout = patience);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
};

class FakeApp {
 public:
  explicit FakeApp(std::string path);
  ~FakeApp();
  FakeApp(const FakeApp&) = delete;
  FakeApp& operator=(const FakeApp&) = delete;

  // Listens on the path (a stale file is replaced); false on failure.
  bool listen();
  // Closes the listener and removes the socket file.
  void stopListening();
  // The next connection's descriptor, owned by the caller.
  std::optional<int> accept(Duration timeout = patience);

 private:
  std::string path_;
  int listener_ = -1;
};

// Polls `condition` every few milliseconds until it holds or time is up.
bool waitUntil(const std::function<bool()>& condition, Duration timeout = patience);

}  // namespace tavelin::test
