/*
 * Implements both ends that a host under test talks to, along with the framing, polling and
 * temporary folders they need. HostProcess spawns the program with pipes as its standard input and
 * output, while FakeApp listens on the Unix socket the host connects to. Frames go out through
 * writeAllTo and come back through readFrameFrom, which reads the length and then exactly that
 * many bytes. Waits with a timeout are turned into a fixed deadline on the steady clock, so
 * retries do not lengthen them.
 */
#include "tavelin/HostSupport.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace tavelin::test {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped at zero because poll takes a negative timeout as a wait without end.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

bool waitReadable(int fd, Clock::time_point deadline) {
  while (true) {
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, remainingMs(deadline));
    // A signal restarts the wait with only the time that is left. A hang-up also counts as ready,
    // and the read that follows then reports the end.
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace

std::string frame(std::string_view body) {
  return lengthOnly(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

std::string lengthOnly(std::uint32_t length) {
  std::string bytes(4, '\0');
  // The length goes out in the machine's own byte order; on a little-endian one, 9 becomes the
  // bytes 09 00 00 00.
  std::memcpy(bytes.data(), &length, 4);
  return bytes;
}

TempFolder::TempFolder() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/tvXXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) std::abort();
  path_ = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Pipes refuse send with ENOTSOCK and take write instead; sockets keep send, whose flag turns
    // a closed peer into an error rather than SIGPIPE.
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> readExactFrom(int fd, std::size_t count, Duration timeout) {
  auto deadline = Clock::now() + timeout;
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  // A count of zero skips the loop and gives an empty string at once, which is how an empty
  // frame's body is read.
  while (filled < count) {
    if (!waitReadable(fd, deadline)) return std::nullopt;
    ssize_t n = ::read(fd, bytes.data() + filled, count - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::optional<std::string> readFrameFrom(int fd, Duration timeout) {
  auto deadline = Clock::now() + timeout;
  auto header = readExactFrom(fd, 4, timeout);
  if (!header) return std::nullopt;
  std::uint32_t length;
  std::memcpy(&length, header->data(), 4);
  // Length and body share one deadline: with 15 s allowed and the length arriving after 4 s, the
  // body has 11 s.
  auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
  return readExactFrom(fd, length, left.count() < 0 ? Duration(0) : left);
}

HostProcess::HostProcess(std::vector<std::pair<std::string, std::string>> environment) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.starts_with("SIDEBAR_DATA_DIR=") || text.starts_with("XDG_DATA_HOME=")) continue;
    variables.emplace_back(text);
  }
  for (auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into the strings of variables, which must not grow or change until the
  // spawn is done.
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int toHost[2];
  int fromHost[2];
  // With close-on-exec the child keeps just the two dup2 copies. If it inherited the write end of
  // its own input, it would never see that input end.
  if (::pipe2(toHost, O_CLOEXEC) != 0 || ::pipe2(fromHost, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toHost[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromHost[1], STDOUT_FILENO);
  std::string program = TAVELIN_PATH;
  char* argv[] = {program.data(), nullptr};
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
    std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(toHost[0]);
  ::close(fromHost[1]);
  input_ = toHost[1];
  output_ = fromHost[0];
}

HostProcess::~HostProcess() {
  // Once reaped, the pid may belong to another process, so it is neither signalled nor waited for
  // again.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  closeInput();
  closeOutput();
}

void HostProcess::closeInput() {
  if (input_ >= 0) ::close(input_);
  // Marks the descriptor as closed, so the destructor can call this again after a test did.
  input_ = -1;
}

void HostProcess::closeOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

std::optional<int> HostProcess::waitForExit(Duration timeout) {
  std::optional<int> code;
  waitUntil(
      [&] {
        int status;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        reaped_ = true;
        // A death by signal is told apart from an ordinary exit: SIGKILL, number 9, gives 137.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  return code;
}

FakeApp::FakeApp(std::string path) : path_(std::move(path)) {}

FakeApp::~FakeApp() { stopListening(); }

bool FakeApp::listen() {
  stopListening();
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Using >= leaves room for the terminating zero, already there from the zeroed address.
  if (listener_ < 0 || path_.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path_.data(), path_.size());
  return ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
         ::listen(listener_, 8) == 0;
}

void FakeApp::stopListening() {
  // Connections accepted earlier stay open; closing them is up to whoever holds them.
  if (listener_ < 0) return;
  ::close(listener_);
  ::unlink(path_.c_str());
  listener_ = -1;
}

std::optional<int> FakeApp::accept(Duration timeout) {
  if (!waitReadable(listener_, Clock::now() + timeout)) return std::nullopt;
  int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return fd;
}

bool waitUntil(const std::function<bool()>& condition, Duration timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    // Tested before the clock, so the condition is tried at least once even with a zero timeout.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace tavelin::test
