#include "SidebarCore/ChromeProfileMap.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Support/BridgePeer.hpp"

namespace sidebar {
namespace {

namespace test = ::testsupport;

namespace fs = std::filesystem;

const std::string idA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string idB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const std::string idC = "16fd2706-8baf-433b-82eb-8c7fada847da";
const std::string ext = "abcdefghijklmnopabcdefghijklmnop";

class ChromeProfileMapTest : public ::testing::Test {
 protected:
  test::ShortTempFolder root;

  void put(const std::string& folder, std::string_view storage, const std::string& file,
           const std::string& bytes, const std::string& extension = ext) {
    fs::path dir = fs::path(root.path()) / folder / storage / extension;
    fs::create_directories(dir);
    std::ofstream(dir / file, std::ios::binary) << bytes;
  }

  ChromeProfileMap::FolderMap scan(const std::vector<std::string>& folders) {
    return ChromeProfileMap::scan(root.path(), folders, {ext});
  }
};

TEST(ChromeProfileMapUuids, FindsOnlyLowerCaseVersion4UuidsInAnyBytes) {
  std::string text = "\xff\x01key" + idA + "\x80" + idB + idC;
  EXPECT_EQ(ChromeProfileMap::uuids(text), (std::vector<std::string_view>{idA, idB, idC}));
  for (const std::string& miss : {
           std::string("0F8FAD5B-D9CB-469F-A165-70867728950E"),  // upper case
           std::string("0f8fad5b-d9cb-369f-a165-70867728950e"),  // version 3
           std::string("0f8fad5b-d9cb-469f-c165-70867728950e"),  // variant c
           std::string("0f8fad5b-d9cb-469f-a165-70867728950"),   // one short
       }) {
    EXPECT_TRUE(ChromeProfileMap::uuids(miss).empty()) << miss;
  }
}

TEST_F(ChromeProfileMapTest, MapsEachIdentityToTheFolderWhoseStorageHoldsIt) {
  put("Default", ChromeProfileMap::storage[0], "000003.log", "junk" + idA + "junk");
  put("Profile 2", ChromeProfileMap::storage[1], "000005.ldb", idB);
  put("Profile 3", ChromeProfileMap::storage[0], "000001.log", idC, "otherextensionidotherextensionid");
  EXPECT_EQ(scan({"Default", "Profile 2", "Profile 3"}),
            (ChromeProfileMap::FolderMap{{idA, "Default"}, {idB, "Profile 2"}}));
}

TEST_F(ChromeProfileMapTest, TheLastFolderScannedWinsForAnIdentityFoundTwice) {
  put("Default", ChromeProfileMap::storage[0], "1.log", idA);
  put("Profile 1", ChromeProfileMap::storage[1], "1.log", idA);
  EXPECT_EQ(scan({"Default", "Profile 1"}), (ChromeProfileMap::FolderMap{{idA, "Profile 1"}}));
}

TEST_F(ChromeProfileMapTest, ReadsOnlyLogAndLdbFilesUnder4000000Bytes) {
  std::string fits = idA + std::string(ChromeProfileMap::maxFileBytes - idA.size(), ' ');
  std::string tooBig = idB + std::string(ChromeProfileMap::maxFileBytes + 1 - idB.size(), ' ');
  put("Default", ChromeProfileMap::storage[0], "1.log", fits);
  put("Default", ChromeProfileMap::storage[0], "2.ldb", tooBig);
  put("Default", ChromeProfileMap::storage[0], "3.LOG", idC);
  put("Default", ChromeProfileMap::storage[0], "LOCK", idC);
  EXPECT_EQ(scan({"Default"}), (ChromeProfileMap::FolderMap{{idA, "Default"}}));
}

TEST_F(ChromeProfileMapTest, MissingFoldersGiveNothing) {
  EXPECT_TRUE(scan({"Nowhere"}).empty());
  EXPECT_TRUE(ChromeProfileMap::scan(fs::path(root.path()) / "absent", {"Default"}, {ext}).empty());
}

}  // namespace
}  // namespace sidebar
