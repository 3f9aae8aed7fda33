/*
 * Checks a store that keeps one key as the raw bytes of a file. A file of 32 bytes is used as it
 * is, a missing one is created, and a small file of another length is set aside under a new name
 * before a fresh key is made. Something that cannot be read as a key file gives an error and
 * leaves the folder alone. Each keys() call builds a new FileKeys over the same path and clock, so
 * the tests see only what was kept on disk.
 */
#include "SidebarCore/FileKeys.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Support/TempFolder.hpp"

namespace {

using ::testing::HasSubstr;
using sidebar::FileKeys;
using testsupport::contentOf;
using testsupport::modeOf;
using testsupport::TempFolder;

// These seconds appear literally in the names of set-aside files expected below, so the two must
// change together.
constexpr double saveTime = 1715342400;  // 2024-05-10 12:00 UTC

void put(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are written out
  // before any key is asked for.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class FileKeysTest : public ::testing::Test {
 protected:
  // The parent folder does not exist at first. The first test relies on that, and the others
  // create it before they put a file there.
  std::filesystem::path keyFile() const { return folder / "Drennick" / "dev.key"; }
  FileKeys keys() const { return FileKeys(keyFile(), clock); }

  TempFolder folder;
  std::shared_ptr<base::ManualClock> clock =
      std::make_shared<base::ManualClock>(base::Date::fromUnix(saveTime));
};

TEST_F(FileKeysTest, MakesAKeyFileOwnerOnlyWhenNoneExistsAndKeepsUsingIt) {
  auto first = keys().key();

  ASSERT_TRUE(first) << first.message();
  EXPECT_EQ(contentOf(keyFile()), first->view());
  EXPECT_EQ(modeOf(keyFile()), 0600u);
  EXPECT_EQ(modeOf(keyFile().parent_path()), 0700u) << "the folder it made";
  auto second = keys().key();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
}

TEST_F(FileKeysTest, UsesAnExisting32ByteFileAsItStands) {
  std::filesystem::create_directories(keyFile().parent_path());
  // The literal is split after \xff because a hex escape would otherwise swallow the digits that
  // follow. The length is given because of the NUL in the middle: 16 + 4 + 12 = 32 bytes.
  const std::string bytes("0123456789abcdef\0\x01\x02\xff" "456789abcdef", 32);
  put(keyFile(), bytes);

  auto key = keys().key();

  ASSERT_TRUE(key);
  EXPECT_EQ(key->view(), bytes);
  EXPECT_EQ(contentOf(keyFile()), bytes);
}

TEST_F(FileKeysTest, SetsAsideAFileOfTheWrongLengthAndMakesANewKey) {
  // An empty file counts as a wrong length, not as a missing key, and 31 and 33 test both sides of
  // the right one.
  for (std::size_t length : {0u, 1u, 31u, 33u, 64u}) {
    SCOPED_TRACE(length);
    // Clearing the folder frees the set-aside name. The clock stands still, so otherwise the
    // second case would find that name taken.
    std::filesystem::remove_all(keyFile().parent_path());
    std::filesystem::create_directories(keyFile().parent_path());
    const std::string old(length, 'k');
    put(keyFile(), old);

    auto key = keys().key();

    ASSERT_TRUE(key) << key.message();
    EXPECT_EQ(contentOf(keyFile()), key->view());
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(contentOf(keyFile().parent_path() / "dev.key.bad-1715342400"), old);
  }
}

TEST_F(FileKeysTest, NeverOverwritesAFileSetAsideBefore) {
  std::filesystem::create_directories(keyFile().parent_path());
  put(keyFile().parent_path() / "dev.key.bad-1715342400", "first bad key");
  put(keyFile(), "second bad key");

  ASSERT_TRUE(keys().key());

  EXPECT_EQ(contentOf(keyFile().parent_path() / "dev.key.bad-1715342400"), "first bad key");
  EXPECT_EQ(contentOf(keyFile().parent_path() / "dev.key.bad-1715342400-2"), "second bad key");
}

TEST_F(FileKeysTest, FailsAndChangesNothingWhenTheFileExistsButCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  // Opening a FIFO for reading normally blocks until a writer comes, so a lookup that simply
  // opened the path would hang on that case. The 1 MiB file is refused outright, unlike the
  // 64-byte one above, which is set aside.
  const Case cases[] = {
      {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }},
      {"a FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"larger than any key file", [](const auto& path) { put(path, std::string(1 << 20, 'k')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(keyFile().parent_path());
    std::filesystem::create_directories(keyFile().parent_path());
    c.make(keyFile());

    auto key = keys().key();

    ASSERT_FALSE(key);
    EXPECT_THAT(key.message(), HasSubstr(keyFile().string()));
    // The one name left shows that nothing was set aside and no temporary or new key file was
    // added.
    EXPECT_EQ(namesIn(keyFile().parent_path()), std::set<std::string>{"dev.key"});
  }
}

}  // namespace
