#pragma once

// Programs that tests start: Chromium, and the application itself
// (AppProcess.hpp). A child runs with our environment less the
// variables named to drop, plus the given ones; its output goes to a log
// file; it is ended by its process id (its whole process group when it has
// one of its own), and every wait on it is bounded.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Our environment without the entries whose text begins with one of `drop`
// or that `variables` set, then `variables`.
inline std::vector<std::string> environmentWith(const Variables& variables,
                                                const std::vector<std::string>& drop = {}) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool dropped = false;
    for (const auto& [name, value] : variables) dropped = dropped || text.starts_with(name + "=");
    for (const auto& prefix : drop) dropped = dropped || text.starts_with(prefix);
    if (!dropped) entries.emplace_back(text);
  }
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> arguments;  // the program first
    std::vector<std::string> environment;
    std::filesystem::path log;  // standard error, and standard output with `bothOutputs`
    bool bothOutputs = false;
    // A process group of its own, so that the helpers it starts end with it.
    bool ownGroup = false;
  };

  explicit ChildProcess(Options options) : group_(options.ownGroup) {
    std::vector<char*> envp;
    for (auto& entry : options.environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& argument : options.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (options.bothOutputs) posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group_) {
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (argv[0] == nullptr || ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    started_ = pid_ > 0;
    if (group_) groupId_ = pid_;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }

  // Ends what still runs: SIGTERM, then SIGKILL after a bounded wait.
  ~ChildProcess() {
    if (pid_ > 0) {
      signal(SIGTERM);
      if (!waitForExit(std::chrono::seconds(10))) {
        signal(SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
      }
    }
    // Helpers that outlived the process itself.
    if (group_ && groupId_ > 0) ::kill(-groupId_, SIGKILL);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }
  pid_t pid() const { return pid_; }

  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    status_ = status;
    pid_ = -1;
    return false;
  }

  // To the process, or its whole group when it has one.
  void signal(int number) {
    if (group_ && groupId_ > 0) {
      ::kill(-groupId_, number);
    } else if (pid_ > 0) {
      ::kill(pid_, number);
    }
  }

  // Waits (bounded) for the process to end; its wait status, or nothing when
  // it did not end in time.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

 private:
  bool group_;
  bool started_ = false;
  pid_t pid_ = -1;
  pid_t groupId_ = -1;  // the group's id stays after the process is reaped
  int status_ = 0;
};

}  // namespace testsupport
