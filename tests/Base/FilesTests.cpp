/*
 * Exercises the base file helpers on a real disk: atomic replacement, size-limited reads,
 * owner-only folders, appended lines and the refusal of links. Tests that touch the disk work in a
 * TempFolder of their own and check both the returned status and what stands on disk afterwards,
 * because a failed call must also leave the old state intact. Failures come from real conditions
 * such as a directory in the way or a file size limit, and are recognised by the errno name in the
 * message. The umask and the size limit belong to the whole process, so scoped objects set them
 * and put them back.
 */
#include "Base/Files.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Support/TempFolder.hpp"

namespace {

using ::testing::HasSubstr;
using testsupport::contentOf;
using testsupport::modeOf;
using testsupport::TempFolder;

// The length comes from the string, so NUL bytes are written too. The temporary stream is closed
// at the end of the statement, which puts the content on disk before the caller goes on.
void put(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Sets the process umask and restores the old one at the end of the scope. The tests declare it
// after their TempFolder, so that the folder is made under the normal umask: a folder made under
// 0277 would lack its owner's write bit.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Files may grow to `bytes` at most; a longer write fails with EFBIG instead
// of raising SIGXFSZ. This fails writes even for root.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // The signal has to be ignored before the limit drops, since the default action of SIGXFSZ
    // ends the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    // Only the soft limit is lowered. The hard limit stays, so a process without privileges can
    // raise the soft one again in the destructor.
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  // Undoes the constructor in reverse: the limit is lifted while the signal is still ignored.
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST(AtomicWrite, CreatesTheFileWithExactlyTheGivenModeWhateverTheUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  // Passing the mode to open alone would not be enough: 0644 under umask 0077 gives 0600, and 0600
  // under 0277 gives 0400. Those two cases pass only if the mode is set independently of the
  // umask.
  const Case cases[] = {{0, 0600}, {0022, 0600}, {0077, 0644}, {0277, 0600}};
  for (const auto& c : cases) {
    TempFolder folder;
    ScopedUmask mask(c.umask);
    auto file = folder / "state.bin";
    ASSERT_TRUE(base::atomicWrite(file, "content", c.mode)) << std::oct << c.umask;
    EXPECT_EQ(modeOf(file), c.mode) << "umask " << std::oct << c.umask;
    EXPECT_EQ(contentOf(file), "content");
  }
}

TEST(AtomicWrite, ReplacesTheOldFileWholeAndLeavesNoTemporaryBehind) {
  TempFolder folder;
  auto file = folder / "state.bin";
  // The old text is longer, so a tail left by overwriting in place would show up in the
  // comparison.
  put(file, "the old content, longer than the new");
  ::chmod(file.c_str(), 0644);
  // The explicit length keeps what follows the NUL: 3 letters, the NUL, 0xff, a space and 5
  // letters make 11. Without it the string would end after "new".
  const std::string bytes("new\0\xff bytes", 11);

  ASSERT_TRUE(base::atomicWrite(file, bytes));

  EXPECT_EQ(contentOf(file), bytes);
  EXPECT_EQ(modeOf(file), 0600u) << "the replacement gets the requested mode, not the old one";
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"state.bin"});

  ASSERT_TRUE(base::atomicWrite(file, ""));
  EXPECT_EQ(contentOf(file), "");
}

TEST(AtomicWrite, KeepsTheOldFileWhenWritingTheNewOneFails) {
  TempFolder folder;
  auto file = folder / "state.bin";
  put(file, "old");
  base::Status written = base::success();
  {
    // The limit ends with this block, before the checks, so that it cannot affect anything the
    // checks or the test framework write.
    ScopedFileSizeLimit limit(16);
    // The system may accept the first 16 bytes as a short write and report EFBIG only on the next
    // one, so success must not be concluded from the first write.
    written = base::atomicWrite(file, std::string(4096, 'x'));
  }
  ASSERT_FALSE(written);
  EXPECT_THAT(written.message(), HasSubstr(file.string()));
  EXPECT_THAT(written.message(), HasSubstr("EFBIG"));
  EXPECT_EQ(contentOf(file), "old");
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"state.bin"});
}

TEST(AtomicWrite, KeepsWhatStandsAtThePathWhenTheRenameFails) {
  TempFolder folder;
  auto target = folder / "state.bin";
  // A regular file cannot be renamed over a directory, so the new content gets written and only
  // the last step fails. The temporary has to be removed on this path as well.
  std::filesystem::create_directory(target);
  put(target / "inside", "kept");

  auto written = base::atomicWrite(target, "new");

  ASSERT_FALSE(written);
  EXPECT_THAT(written.message(), HasSubstr("rename failed"));
  EXPECT_THAT(written.message(), HasSubstr("EISDIR"));
  EXPECT_EQ(contentOf(target / "inside"), "kept");
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"state.bin"});
}

TEST(AtomicWrite, FailsWithThePathWhenItsFolderIsAFile) {
  TempFolder folder;
  put(folder / "plain", "x");
  auto target = folder / "plain" / "state.bin";

  auto written = base::atomicWrite(target, "new");

  ASSERT_FALSE(written);
  EXPECT_THAT(written.message(), HasSubstr(target.string()));
  EXPECT_THAT(written.message(), HasSubstr("ENOTDIR"));
  EXPECT_EQ(contentOf(folder / "plain"), "x");
}

TEST(ReadFile, ReturnsTheWholeContentIncludingNulBytes) {
  TempFolder folder;
  const std::string bytes = std::string("a\0b", 3) + std::string(200000, 'z');
  put(folder / "f", bytes);
  // The limit equals the size, 200003 bytes, so it is inclusive.
  auto read = base::readFile(folder / "f", bytes.size());
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(read.value(), bytes);
}

TEST(ReadFile, FailuresNameThePathAndTheReason) {
  TempFolder folder;
  put(folder / "big", std::string(101, 'x'));
  std::filesystem::create_directory(folder / "dir");
  // No process opens the writing end, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", "ENOENT"},
      {"dir", "EISDIR"},
      {"big", "larger than 100 bytes"},
      {"fifo", "not a regular file"},  // and it does not wait for a writer
  };
  for (const auto& c : cases) {
    auto read = base::readFile(folder / c.name, 100);
    ASSERT_FALSE(read) << c.name;
    EXPECT_THAT(read.message(), HasSubstr((folder / c.name).string()));
    EXPECT_THAT(read.message(), HasSubstr(c.reason));
  }
}

TEST(ReadFile, IfPresentReadsAMissingFileAsAbsentButOtherFailuresStillFail) {
  TempFolder folder;
  put(folder / "f", "text");
  std::filesystem::create_directory(folder / "dir");

  // Success and presence are separate layers: the result is good, and the optional inside it is
  // empty.
  auto missing = base::readFileIfPresent(folder / "missing", 100);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing.value().has_value());

  auto present = base::readFileIfPresent(folder / "f", 100);
  ASSERT_TRUE(present);
  EXPECT_EQ(present.value(), std::optional<std::string>("text"));

  EXPECT_FALSE(base::readFileIfPresent(folder / "dir", 100));
  // Here the parent is a regular file, which gives ENOTDIR rather than ENOENT, and that does not
  // count as absent.
  EXPECT_FALSE(base::readFileIfPresent(folder / "f" / "below-a-file", 100));
}

TEST(OwnerFolder, CreatesEveryMissingFolderWithMode0700WhateverTheUmask) {
  // Under 0277 a plain mkdir with 0700 yields 0500. Without privileges "a/b" could then not be
  // made inside "a", so each folder needs its mode corrected before the next one is made.
  for (mode_t umask : {0000, 0022, 0077, 0277}) {
    TempFolder folder;
    ScopedUmask mask(umask);
    // The trailing slash gives the path an empty last component, which must not keep "c" from
    // being made.
    ASSERT_TRUE(base::makeOwnerFolder(folder / "a/b/c/"));
    for (const char* made : {"a", "a/b", "a/b/c"}) {
      EXPECT_EQ(modeOf(folder / made), 0700u) << made << " with umask " << std::oct << umask;
    }
  }
}

TEST(OwnerFolder, ChangesAnExistingFolderOnlyWhenAskedToResetIt) {
  TempFolder folder;
  auto parent = folder / "parent";
  auto data = parent / "data";
  std::filesystem::create_directories(data);
  ::chmod(parent.c_str(), 0755);
  ::chmod(data.c_str(), 0755);

  ASSERT_TRUE(base::makeOwnerFolder(data));
  EXPECT_EQ(modeOf(data), 0755u);

  ASSERT_TRUE(base::makeOwnerFolder(data, base::ExistingFolder::resetMode));
  EXPECT_EQ(modeOf(data), 0700u);
  EXPECT_EQ(modeOf(parent), 0755u) << "folders above are never changed";
}

TEST(OwnerFolder, FailsWhenAFileStandsInThePath) {
  TempFolder folder;
  put(folder / "plain", "x");
  auto made = base::makeOwnerFolder(folder / "plain" / "below");
  ASSERT_FALSE(made);
  EXPECT_THAT(made.message(), HasSubstr("ENOTDIR"));
  EXPECT_THAT(made.message(), HasSubstr((folder / "plain" / "below").string()));
}

TEST(AppendLine, CreatesAnOwnerOnlyFileAndAddsLinesAfterWhatIsThere) {
  TempFolder folder;
  // With nothing masked, the 0600 below can only come from the mode appendLine asks for.
  ScopedUmask mask(0);
  auto log = folder / "connections.log";
  ASSERT_TRUE(base::appendLine(log, "first"));
  EXPECT_EQ(modeOf(log), 0600u);
  ASSERT_TRUE(base::appendLine(log, "second"));
  EXPECT_EQ(contentOf(log), "first\nsecond\n");
}

TEST(AppendLine, FailsWithThePathWhenTheFolderIsMissing) {
  TempFolder folder;
  auto log = folder / "missing" / "host.log";
  auto appended = base::appendLine(log, "line");
  ASSERT_FALSE(appended);
  EXPECT_THAT(appended.message(), HasSubstr(log.string()));
  EXPECT_THAT(appended.message(), HasSubstr("ENOENT"));
}

// A link planted where we write, read or change modes is refused, and what it
// points at stays exactly as it was.
TEST(NoFollow, ALinkInTheFolderIsRefusedAndItsTargetUntouched) {
  TempFolder folder;
  const auto target = folder.path() / "elsewhere";
  put(target, "theirs");
  ::chmod(target.c_str(), 0644);
  std::filesystem::create_directory(folder.path() / "their folder");
  ::chmod((folder.path() / "their folder").c_str(), 0755);
  const auto link = folder.path() / "link";
  const auto folderLink = folder.path() / "folder link";
  std::filesystem::create_symlink(target, link);
  std::filesystem::create_directory_symlink(folder.path() / "their folder", folderLink);

  struct Case {
    const char* name;
    std::function<base::Status()> run;
  };
  const Case cases[] = {
      {"appendLine", [&] { return base::appendLine(link, "ours"); }},
      {"setModeNoFollow", [&] { return base::setModeNoFollow(link, 0600); }},
      {"readFile",
       [&] {
         auto read = base::readFile(link, 100, base::Links::refuse);
         return read ? base::success() : base::Status(read.error());
       }},
      {"makeOwnerFolderNoFollow", [&] { return base::makeOwnerFolderNoFollow(folderLink); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Status status = c.run();
    ASSERT_FALSE(status);
    // ELOOP is what open reports for a link under O_NOFOLLOW. The folder link has to report it
    // too, rather than only that it is not a directory.
    EXPECT_THAT(status.message(), HasSubstr("ELOOP"));
  }
  // A followed link would show here: the text would have "ours" appended, the file mode would be
  // 0600 and the folder mode 0700.
  EXPECT_EQ(contentOf(target), "theirs");
  EXPECT_EQ(modeOf(target), 0644u);
  EXPECT_EQ(modeOf(folder.path() / "their folder"), 0755u);
  EXPECT_EQ(base::readFile(link, 100).value(), "theirs") << "following stays the default";
}

TEST(NoFollow, OwnerFolderIsMadeOrResetTo0700AndAFileThereFails) {
  TempFolder folder;
  const auto made = folder.path() / "made";
  ASSERT_TRUE(base::makeOwnerFolderNoFollow(made));
  EXPECT_EQ(modeOf(made), 0700u);
  ::chmod(made.c_str(), 0755);
  // Unlike makeOwnerFolder, which keeps an existing folder's mode by default, this variant resets
  // it without being asked.
  ASSERT_TRUE(base::makeOwnerFolderNoFollow(made));
  EXPECT_EQ(modeOf(made), 0700u);
  put(folder.path() / "file", "x");
  EXPECT_FALSE(base::makeOwnerFolderNoFollow(folder.path() / "file"));
  EXPECT_EQ(contentOf(folder.path() / "file"), "x");
}

TEST(SocketPath, AcceptsUpTo103BytesAndRefusesLongerWithENAMETOOLONG) {
  EXPECT_TRUE(base::checkSocketPath(std::string(103, 'a')));
  auto tooLong = base::checkSocketPath(std::string(104, 'a'));
  ASSERT_FALSE(tooLong);
  EXPECT_THAT(tooLong.message(), HasSubstr("ENAMETOOLONG"));
  EXPECT_THAT(tooLong.message(), HasSubstr("104 bytes"));
}

}  // namespace
