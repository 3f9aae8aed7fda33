// One application per data folder: the lock is held for the process's life,
// refused to a second holder, and free again after a holder ends, also by a
// crash. A second start reaches the first through its channel.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Base/RunLoop.hpp"

#include "Quorvel/Controller/InstanceLock.hpp"
#include "Support/TempFolder.hpp"

namespace {

namespace fs = std::filesystem;
using app::InstanceLock;
using Outcome = InstanceLock::Outcome;

TEST(InstanceLockTest, AFreshFolderIsMadeOwnerOnlyAndLocked) {
  testsupport::TempFolder root;
  fs::path data = root / "a" / "data";
  InstanceLock lock;
  EXPECT_EQ(lock.acquire(data), Outcome::acquired);
  EXPECT_TRUE(lock.held());
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((data / InstanceLock::fileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testsupport::TempFolder root;
  auto first = std::make_unique<InstanceLock>();
  ASSERT_EQ(first->acquire(root.path()), Outcome::acquired);
  InstanceLock second;
  EXPECT_EQ(second.acquire(root.path()), Outcome::heldElsewhere);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(second.error().empty());
  first.reset();
  EXPECT_EQ(second.acquire(root.path()), Outcome::acquired);
}

TEST(InstanceLockTest, TwoDataFoldersAreIndependent) {
  testsupport::TempFolder root;
  InstanceLock one;
  InstanceLock two;
  EXPECT_EQ(one.acquire(root / "one"), Outcome::acquired);
  EXPECT_EQ(two.acquire(root / "two"), Outcome::acquired);
}

TEST(InstanceLockTest, ALockLeftByAProcessThatWasKilledIsFree) {
  testsupport::TempFolder root;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock held;
    char byte = held.acquire(root.path()) == Outcome::acquired ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');

  InstanceLock meanwhile;
  EXPECT_EQ(meanwhile.acquire(root.path()), Outcome::heldElsewhere);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The file the killed process left stays; only the lock went with it.
  EXPECT_TRUE(fs::exists(root / InstanceLock::fileName));
  EXPECT_EQ(meanwhile.acquire(root.path()), Outcome::acquired);
}

TEST(InstanceLockTest, ALockFileThatIsASymbolicLinkIsNeverFollowed) {
  testsupport::TempFolder root;
  fs::path elsewhere = root / "elsewhere";
  { std::ofstream(elsewhere) << "keep"; }
  fs::create_directories(root / "data");
  fs::create_symlink(elsewhere, root / "data" / InstanceLock::fileName);
  InstanceLock lock;
  EXPECT_EQ(lock.acquire(root / "data"), Outcome::failed);
  EXPECT_FALSE(lock.error().empty());
  std::ifstream kept(elsewhere);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
}

// --- The channel ---

using app::InstanceChannel;

// The address of the channel's socket in `folder`.
sockaddr_un channelAddress(const fs::path& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder / InstanceChannel::fileName).string();
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  return address;
}

// A socket that `use` (connect or bind) puts at the channel's path in
// `folder`; -1 when that fails.
int atChannel(const fs::path& folder, int (*use)(int, const sockaddr*, socklen_t)) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = channelAddress(folder);
  if (use(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A raw client of the channel's socket; -1 when it cannot connect.
int connectTo(const fs::path& folder) { return atChannel(folder, ::connect); }

// A socket bound at the channel's path in `folder` by something other than
// the application (not listening yet); -1 when it cannot be bound.
int bindAtChannel(const fs::path& folder) { return atChannel(folder, ::bind); }

// Turns the loop until `done` holds, bounded by turns rather than by time.
void turnUntil(base::ManualRunLoop& loop, const std::atomic<bool>& done) {
  for (long turn = 0; turn < 10'000'000 && !done; ++turn) {
    loop.runPending();
    std::this_thread::yield();
  }
}

// Everything the other end sent before it closed the connection.
std::string drained(int fd) {
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

TEST(InstanceChannelTest, OnlyTheReopenRequestRunsTheActionOnTheLoopAndIsAnswered) {
  struct Case {
    const char* sent;
    int reopened;
    const char* answer;
  };
  for (const Case& c : {Case{"reopen\n", 1, "ok\n"}, Case{"quit\n", 0, ""}, Case{"reopen now\n", 0, ""},
                        Case{"reopen", 0, ""}}) {
    SCOPED_TRACE(c.sent);
    testsupport::TempFolder root;
    // A file left by an instance that ended is replaced.
    { std::ofstream(root / InstanceChannel::fileName) << "stale"; }
    base::ManualRunLoop loop;
    int reopened = 0;
    auto channel = InstanceChannel::listen(loop, root.path(), [&] { ++reopened; });
    ASSERT_TRUE(channel.ok()) << channel.message();
    struct stat info {};
    ASSERT_EQ(::stat((root / InstanceChannel::fileName).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int fd = connectTo(root.path());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, c.sent, std::strlen(c.sent), MSG_NOSIGNAL), static_cast<ssize_t>(std::strlen(c.sent)));
    if (std::string_view(c.sent).ends_with('\n')) {
      ::shutdown(fd, SHUT_WR);
    }
    for (int turn = 0; turn < 5; ++turn) loop.runPending();
    if (!std::string_view(c.sent).ends_with('\n')) ::shutdown(fd, SHUT_WR);  // a request never finished
    for (int turn = 0; turn < 5; ++turn) loop.runPending();
    EXPECT_EQ(reopened, c.reopened);
    EXPECT_EQ(drained(fd), c.answer);
  }
}

TEST(InstanceChannelTest, ASecondStartIsToldWhenTheFirstDidWhatItAsked) {
  testsupport::TempFolder root;
  base::ManualRunLoop loop;
  int reopened = 0;
  auto channel = InstanceChannel::listen(loop, root.path(), [&] { ++reopened; });
  ASSERT_TRUE(channel.ok()) << channel.message();
  std::atomic<bool> done{false};
  base::Status asked = base::success();
  std::thread second([&] {
    asked = InstanceChannel::askToReopen(root.path(), 10000);
    done = true;
  });
  // The loop turns until the second start has its answer.
  turnUntil(loop, done);
  second.join();
  EXPECT_TRUE(asked.ok()) << asked.message();
  EXPECT_EQ(reopened, 1);

  // Gone with the channel: a later start is told nobody answers.
  channel = base::Error{"closed"};
  EXPECT_FALSE(fs::exists(root / InstanceChannel::fileName));
  EXPECT_FALSE(InstanceChannel::askToReopen(root.path(), 1000).ok());
}

TEST(InstanceChannelTest, ASocketFileNobodyListensOnIsNoRunningInstance) {
  testsupport::TempFolder root;
  // A socket file as a killed instance leaves it.
  const int fd = bindAtChannel(root.path());
  ASSERT_GE(fd, 0);
  ::close(fd);
  base::Status asked = InstanceChannel::askToReopen(root.path(), 1000);
  EXPECT_FALSE(asked.ok());
}

// --- A start that finds the lock held ---

using app::InstanceStart;

TEST(InstanceStartTest, AFreeLockIsTakenAndTheStartGoesOn) {
  testsupport::TempFolder root;
  InstanceLock lock;
  InstanceStart start = InstanceStart::claim(lock, root.path());
  EXPECT_EQ(start.outcome, InstanceStart::Outcome::first);
  EXPECT_TRUE(lock.held());
}

// The holder takes its lock and only then listens; a start in between tries
// again until the channel is there, and is answered once the holder's loop
// runs.
TEST(InstanceStartTest, AStartBetweenTheHoldersLockAndItsChannelTriesAgainAndHandsOver) {
  testsupport::TempFolder root;
  InstanceLock holder;
  ASSERT_EQ(holder.acquire(root.path()), Outcome::acquired);
  base::ManualRunLoop loop;
  std::atomic<int> tries{0};
  std::atomic<bool> listening{false};
  std::atomic<bool> done{false};
  InstanceLock lock;
  InstanceStart start;
  std::thread second([&] {
    start = InstanceStart::claim(lock, root.path(), 60'000, 10'000, [&] {
      ++tries;
      for (long spin = 0; spin < 100'000'000 && tries >= 3 && !listening; ++spin) std::this_thread::yield();
    });
    done = true;
  });
  for (long spin = 0; spin < 100'000'000 && tries < 3; ++spin) std::this_thread::yield();
  int reopened = 0;
  auto channel = InstanceChannel::listen(loop, root.path(), [&] { ++reopened; });
  ASSERT_TRUE(channel.ok()) << channel.message();
  listening = true;
  turnUntil(loop, done);
  second.join();
  EXPECT_EQ(start.outcome, InstanceStart::Outcome::handedOver) << start.why;
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(reopened, 1);
  EXPECT_FALSE(lock.held());
}

// A holder that is ending closed its channel but still holds its lock: the
// lock it lets go of is taken, and this start is the first.
TEST(InstanceStartTest, ALockLetGoOfWhileTryingAgainIsTaken) {
  testsupport::TempFolder root;
  auto holder = std::make_unique<InstanceLock>();
  ASSERT_EQ(holder->acquire(root.path()), Outcome::acquired);
  InstanceLock lock;
  int tries = 0;
  InstanceStart start = InstanceStart::claim(lock, root.path(), 60'000, 1000, [&] {
    if (++tries == 2) holder.reset();
  });
  EXPECT_EQ(start.outcome, InstanceStart::Outcome::first);
  EXPECT_EQ(tries, 2);
  EXPECT_TRUE(lock.held());
}

TEST(InstanceStartTest, AHolderThatNeverListensIsGivenUpOnOnceThePatienceIsSpent) {
  testsupport::TempFolder root;
  InstanceLock holder;
  ASSERT_EQ(holder.acquire(root.path()), Outcome::acquired);
  InstanceLock lock;
  int tries = 0;
  InstanceStart start = InstanceStart::claim(lock, root.path(), 0, 1000, [&] { ++tries; });
  EXPECT_EQ(start.outcome, InstanceStart::Outcome::unreachable);
  EXPECT_NE(start.why.find("ENOENT"), std::string::npos) << start.why;
  EXPECT_EQ(tries, 0);
  EXPECT_FALSE(lock.held());
}

// A holder quitting closes its channel's queued connections unanswered,
// then lets go of its lock: the start tries again and takes it.
TEST(InstanceStartTest, AConnectionClosedUnansweredByAQuittingHolderIsTriedAgain) {
  testsupport::TempFolder root;
  auto holder = std::make_unique<InstanceLock>();
  ASSERT_EQ(holder->acquire(root.path()), Outcome::acquired);
  const int fd = bindAtChannel(root.path());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  const std::string path = (root / InstanceChannel::fileName).string();
  std::thread quitting([fd, path] {
    int peer = ::accept(fd, nullptr, nullptr);
    if (peer >= 0) ::close(peer);
    ::close(fd);
    ::unlink(path.c_str());
  });
  InstanceLock lock;
  int tries = 0;
  InstanceStart start = InstanceStart::claim(lock, root.path(), 60'000, 10'000, [&] {
    if (++tries == 1) {
      quitting.join();
      holder.reset();
    }
  });
  if (quitting.joinable()) quitting.join();
  EXPECT_EQ(start.outcome, InstanceStart::Outcome::first) << start.why;
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(lock.held());
}

// Something listens but is not the application: no amount of trying again
// makes it answer, so the start gives up at once.
TEST(InstanceStartTest, AListenerThatGivesNoAnswerOfOursIsNotAskedAgain) {
  testsupport::TempFolder root;
  InstanceLock holder;
  ASSERT_EQ(holder.acquire(root.path()), Outcome::acquired);
  const int fd = bindAtChannel(root.path());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  std::thread stranger([fd] {
    int peer = ::accept(fd, nullptr, nullptr);
    if (peer < 0) return;
    (void)!::write(peer, "no\n", 3);
    ::close(peer);
  });
  InstanceLock lock;
  int tries = 0;
  InstanceStart start = InstanceStart::claim(lock, root.path(), 60'000, 10'000, [&] { ++tries; });
  stranger.join();
  ::close(fd);
  EXPECT_EQ(start.outcome, InstanceStart::Outcome::unreachable);
  EXPECT_EQ(tries, 0);
}

}  // namespace
