/*
 * Builds everything a child process needs before it starts, then hands it to posix_spawn, and can
 * later wait for that child. Arguments and variables are checked first, so bad input comes back as
 * an error before any process exists. The environment is assembled as owned strings, and the
 * pointer arrays passed to the system only borrow from them, so the strings must stay alive and
 * unchanged until the spawn call returns. A successful start leaves a child that must be waited
 * for once.
 */
#include "Base/Spawn.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "Base/Errno.hpp"

extern char** environ;

namespace base {

namespace {

bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// An entry without "=" counts as a name in full, because substr accepts npos as the length.
std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// "NAME=value" entries: the base, less what the caller replaces, then the
// caller's variables in their order (a later duplicate wins).
Result<std::vector<std::string>> environmentFor(const SpawnOptions& options) {
  using R = Result<std::vector<std::string>>;
  std::vector<std::string> entries;
  auto replaced = [&](std::string_view name) {
    for (const auto& [key, value] : options.environment) {
      if (key == name) return true;
    }
    return false;
  };
  // Names are checked before anything is joined: name "A=B" with value "C" would become "A=B=C",
  // which reads as A holding "B=C".
  for (const auto& [key, value] : options.environment) {
    if (key.empty() || key.find('=') != std::string::npos || hasNul(key)) {
      return R::failure("invalid environment variable name \"" + key + "\"");
    }
    if (hasNul(value)) return R::failure("environment variable " + key + " contains a NUL byte");
  }
  // environ can be null, for instance after clearenv().
  if (options.base == BaseEnvironment::inherited && environ) {
    for (char** entry = environ; *entry; ++entry) {
      if (!replaced(nameOf(*entry))) entries.emplace_back(*entry);
    }
  }
  // Only the last of equal names is kept, at its own position: A=1, B=2, A=3 gives B=2, A=3.
  for (std::size_t i = 0; i < options.environment.size(); ++i) {
    const auto& [key, value] = options.environment[i];
    bool laterDuplicate = false;
    for (std::size_t j = i + 1; j < options.environment.size(); ++j) {
      laterDuplicate = laterDuplicate || options.environment[j].first == key;
    }
    if (!laterDuplicate) entries.push_back(key + "=" + value);
  }
  return entries;
}

// The pointers lead into `strings`, so changing or destroying it invalidates them. The closing
// null marks the end of the array for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Owns the posix_spawn attribute and file-action objects.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

Result<pid_t> spawn(const std::vector<std::string>& argv, const SpawnOptions& options) {
  using R = Result<pid_t>;
  if (argv.empty() || argv.front().empty()) return R::failure("cannot start a program without a name");
  const std::string& program = argv.front();
  for (const auto& argument : argv) {
    // C strings end at the first NUL, so the child would see a silently shortened argument.
    if (hasNul(argument)) return R::failure("cannot start " + program + ": an argument contains a NUL byte");
  }
  auto environment = environmentFor(options);
  if (!environment) return R::failure("cannot start " + program + ": " + environment.message());

  std::vector<std::string> arguments = argv;
  auto argumentPointers = pointersTo(arguments);
  auto environmentPointers = pointersTo(environment.value());

  SpawnSetup setup;
  // Whatever we block or ignore (SIGPIPE, signals a loop handles itself) is
  // ours; the child starts clean.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  // Without these flags the mask and default set above are ignored. Blocked and ignored signals
  // would otherwise survive exec.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The copy is made in the child, so the caller's own descriptor stays open.
  if (options.standardInput >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, options.standardInput, STDIN_FILENO);
  }
  if (options.standardOutput >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, options.standardOutput, STDOUT_FILENO);
  }

  pid_t pid = -1;
  // "tool" is searched for, while "./tool" and "/usr/bin/tool" are used as given.
  const bool searchPath = program.find('/') == std::string::npos;
  int error = searchPath ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                        argumentPointers.data(), environmentPointers.data())
                         : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                       argumentPointers.data(), environmentPointers.data());
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (error != 0) return R::failure("cannot start " + program + ": " + errnoText(error));
  return pid;
}

Result<int> waitExit(pid_t pid) {
  using R = Result<int>;
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) >= 0) break;
    // A signal handler may interrupt the wait while the child still runs, so EINTR just waits
    // again.
    if (errno != EINTR) return R::failure("cannot wait for process " + std::to_string(pid) + ": " + errnoText(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // The abbreviation lacks its prefix ("KILL") and is null for signals without a name, where the
    // number is used instead.
    const char* name = sigabbrev_np(signal);
    return R::failure("process " + std::to_string(pid) + " ended by signal SIG" +
                      (name ? name : std::to_string(signal)));
  }
  return R::failure("process " + std::to_string(pid) + " ended in an unknown way");
}

}  // namespace base
