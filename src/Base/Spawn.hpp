#pragma once

// Starting other programs: posix_spawn with an argument vector, never through
// a shell, so no argument is ever interpreted.
//
//   base::SpawnOptions options;
//   options.environment = {{"SIDEBAR_DATA_DIR", dataFolder}};
//   auto pid = base::spawn({"xdg-open", url}, options);
//
// The child gets our environment with the given variables added or replaced,
// every signal at its default action and none blocked. The caller reaps it
// (waitpid, or waitExit in tests).

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "Base/Result.hpp"

namespace base {

// Where the child's environment starts from before SpawnOptions::environment.
enum class BaseEnvironment { inherited, empty };

struct SpawnOptions {
  // Variables added to, or replacing those of, the base environment.
  std::vector<std::pair<std::string, std::string>> environment;
  BaseEnvironment base = BaseEnvironment::inherited;
  // Descriptors of ours that become the child's standard input and output;
  // -1 keeps ours.
  int standardInput = -1;
  int standardOutput = -1;
};

// Starts `argv[0]` with the arguments `argv`. A program name without a slash
// is looked up on our PATH. Returns the child's process id, or an error naming
// the program and the system error (a missing program fails here).
Result<pid_t> spawn(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits for the child `pid` to end and returns its exit status; a child ended
// by a signal is an error naming the signal. Blocks: for tests and short
// helpers only, never on the main loop.
Result<int> waitExit(pid_t pid);

}  // namespace base
