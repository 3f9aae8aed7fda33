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

std::string readWhole(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ChromeHelper, WritesTheManifestForChromeAndForChromiumOnlyWhenItWasUsed) {
  test::ShortTempFolder config;
  fs::path root = config.path();
  ASSERT_TRUE(ChromeHelper::writeManifests("/x/tavelin", root).ok());
  fs::path chrome = root / "google-chrome/NativeMessagingHosts/dev.drennick.bridge.json";
  EXPECT_EQ(readWhole(chrome), ChromeHelper::manifestText("/x/tavelin"));
  EXPECT_FALSE(fs::exists(root / "chromium"));

  fs::create_directory(root / "chromium");
  ASSERT_TRUE(ChromeHelper::writeManifests("/y/tavelin", root).ok());
  EXPECT_EQ(readWhole(chrome), ChromeHelper::manifestText("/y/tavelin"));
  EXPECT_EQ(readWhole(root / "chromium/NativeMessagingHosts/dev.drennick.bridge.json"),
            ChromeHelper::manifestText("/y/tavelin"));
}

TEST(ChromeHelper, ReportsAFolderThatCannotBeMade) {
  test::ShortTempFolder config;
  std::ofstream(config.file("google-chrome")) << "a file in the way";
  EXPECT_FALSE(ChromeHelper::writeManifests("/x/tavelin", config.path()).ok());
}

}  // namespace
}  // namespace sidebar
