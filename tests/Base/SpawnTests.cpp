#include "Base/Spawn.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct Run {
  int exitStatus = -1;
  std::string output;
};

// Runs `argv` with its standard output on a pipe and waits for it to end.
Run runAndRead(const std::vector<std::string>& argv, base::SpawnOptions options = {}) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  options.standardOutput = fds[1];
  auto pid = base::spawn(argv, options);
  ::close(fds[1]);
  Run run;
  if (!pid) {
    ADD_FAILURE() << pid.message();
    ::close(fds[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  auto status = base::waitExit(pid.value());
  EXPECT_TRUE(status) << status.message();
  run.exitStatus = status.valueOr(-1);
  return run;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Spawn, ArgumentsReachTheProgramAsTheyStandWithoutAShell) {
  auto run = runAndRead({"/bin/echo", "$HOME", "a  b", "; rm -rf /tmp/x", "*", "`id`"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "$HOME a  b ; rm -rf /tmp/x * `id`\n");
}

TEST(Spawn, AProgramNameWithoutASlashIsFoundOnPath) {
  EXPECT_EQ(runAndRead({"echo", "found"}).output, "found\n");
}

TEST(Spawn, TheChildGetsOurEnvironmentWithTheCallersVariablesAddedOrReplaced) {
  ::setenv("QUORVEL_TEST_INHERITED", "ours", 1);
  ::setenv("QUORVEL_TEST_REPLACED", "old", 1);
  base::SpawnOptions options;
  options.environment = {{"SIDEBAR_DATA_DIR", "/data dir"},
                         {"QUORVEL_TEST_REPLACED", "first"},
                         {"QUORVEL_TEST_REPLACED", "new"}};
  auto lines = linesOf(runAndRead({"/usr/bin/env"}, options).output);
  ::unsetenv("QUORVEL_TEST_INHERITED");
  ::unsetenv("QUORVEL_TEST_REPLACED");

  EXPECT_THAT(lines, Contains("SIDEBAR_DATA_DIR=/data dir"));
  EXPECT_THAT(lines, Contains("QUORVEL_TEST_INHERITED=ours"));
  EXPECT_THAT(lines, Contains(StartsWith("PATH=")));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("QUORVEL_TEST_REPLACED="); }),
            1);
  EXPECT_THAT(lines, Contains("QUORVEL_TEST_REPLACED=new"));
}

TEST(Spawn, AnEmptyBaseGivesTheChildOnlyTheCallersVariables) {
  base::SpawnOptions options;
  options.base = base::BaseEnvironment::empty;
  options.environment = {{"ONLY", "this"}};
  EXPECT_EQ(runAndRead({"/usr/bin/env"}, options).output, "ONLY=this\n");
}

TEST(Spawn, TheChildStartsWithNoSignalBlockedOrIgnored) {
  sigset_t usr1, previousMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previousMask), 0);
  auto previousPipe = std::signal(SIGPIPE, SIG_IGN);

  auto run = runAndRead({"/bin/grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"});

  std::signal(SIGPIPE, previousPipe);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  // Bits 0 to 30 are the standard signals 1 to 31; glibc keeps two of the
  // real-time signals above them for itself.
  auto lines = linesOf(run.output);
  ASSERT_EQ(lines.size(), 2u) << run.output;
  for (const auto& line : lines) {
    auto bits = std::strtoull(line.substr(line.find('\t') + 1).c_str(), nullptr, 16);
    EXPECT_EQ(bits & 0x7FFFFFFFu, 0u) << line;
  }
}

TEST(Spawn, FailuresNameTheProgramAndTheReason) {
  struct Case {
    std::vector<std::string> argv;
    base::SpawnOptions options;
    const char* reason;
  };
  base::SpawnOptions badName;
  badName.environment = {{"A=B", "c"}};
  base::SpawnOptions nulValue;
  nulValue.environment = {{"A", std::string("b\0c", 3)}};
  const Case cases[] = {
      {{"/nonexistent/program"}, {}, "cannot start /nonexistent/program: ENOENT"},
      {{"quorvel-no-such-program"}, {}, "cannot start quorvel-no-such-program: ENOENT"},
      {{}, {}, "without a name"},
      {{"/bin/echo", std::string("a\0b", 3)}, {}, "NUL byte"},
      {{"/bin/echo"}, badName, "invalid environment variable name \"A=B\""},
      {{"/bin/echo"}, nulValue, "environment variable A contains a NUL byte"},
  };
  for (const auto& c : cases) {
    auto pid = base::spawn(c.argv, c.options);
    ASSERT_FALSE(pid) << c.reason;
    EXPECT_THAT(pid.message(), HasSubstr(c.reason));
  }
}

TEST(Spawn, WaitExitGivesTheExitStatusOrNamesTheSignal) {
  auto exited = base::spawn({"/bin/sh", "-c", "exit 3"});
  ASSERT_TRUE(exited);
  EXPECT_EQ(base::waitExit(exited.value()).valueOr(-1), 3);

  auto killed = base::spawn({"/bin/sh", "-c", "kill -TERM $$"});
  ASSERT_TRUE(killed);
  auto status = base::waitExit(killed.value());
  ASSERT_FALSE(status);
  EXPECT_THAT(status.message(), HasSubstr("SIGTERM"));
}

}  // namespace
