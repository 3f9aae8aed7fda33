// One application per data folder: the lock is held for the process's life,
// refused to a second holder, and free again after a holder ends, also by a
// crash.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
