#include "SidebarCore/ChromeHelper.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Support/BridgePeer.hpp"

namespace sidebar {
namespace {

namespace test = ::testsupport;

namespace fs = std::filesystem;

TEST(ChromeHelper, ManifestNamesTheHostAndAllowsExactlyTheTwoExtensions) {
  nlohmann::json manifest = ChromeHelper::manifest("/opt/quorvel/tavelin");
  EXPECT_EQ(manifest["name"], "dev.drennick.bridge");
  EXPECT_EQ(manifest["description"], "Quorvel bridge");
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["path"], "/opt/quorvel/tavelin");
  ASSERT_EQ(manifest["allowed_origins"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& id = ChromeHelper::extensionIDs()[i];
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'p'; }));
    EXPECT_EQ(manifest["allowed_origins"][i], "chrome-extension://" + id + "/");
  }
  EXPECT_NE(ChromeHelper::storeURL().find(ChromeHelper::extensionIDs()[0]), std::string::npos);
}

TEST(ChromeHelper, ManifestTextIsPrettySortedAndKeepsSlashes) {
  std::string text = ChromeHelper::manifestText("/a/b");
  EXPECT_NE(text.find("\"path\": \"/a/b\""), std::string::npos) << text;
  EXPECT_LT(text.find("\"allowed_origins\""), text.find("\"description\""));
  EXPECT_LT(text.find("\"name\""), text.find("\"path\""));
  EXPECT_LT(text.find("\"path\""), text.find("\"type\""));
}

TEST(ChromeHelper, IdentifiersTheUserAddsFollowTheBuiltOnesOnceEachAndOnlyWhenTheyReadAsIdentifiers) {
  const std::string added = "abcdefghijklmnopabcdefghijklmnop";
  std::vector<std::string> extra{added,
                                 ChromeHelper::extensionIDs()[1],
                                 added,
                                 "ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP",
                                 "abcdefghijklmnopabcdefghijklmnoq",
                                 "abc",
                                 "abcdefghijklmnopabcdefghijklmno/\"\n"};
  nlohmann::json origins = ChromeHelper::manifest("/x/tavelin", extra)["allowed_origins"];
  EXPECT_EQ(origins, (nlohmann::json{"chrome-extension://" + ChromeHelper::extensionIDs()[0] + "/",
                                     "chrome-extension://" + ChromeHelper::extensionIDs()[1] + "/",
                                     "chrome-extension://" + added + "/"}));
}

}  // namespace
}  // namespace sidebar
