/*
 * Checks that settings are copied from one persistent defaults domain into another a single time,
 * with a flag in the target recording that the copy is done. The fixture keeps both domains in one
 * temporary folder and seeds the old one before each test. Most tests then adjust either side,
 * call migrate() and read the target back. The last one hands the source to run() directly, so
 * that it can also pass a missing or malformed one.
 */
#include "SidebarCore/DefaultsMigration.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Support/TempFolder.hpp"

namespace {

namespace DefaultsMigration = sidebar::DefaultsMigration;
using nlohmann::json;
using testsupport::TempFolder;

class DefaultsMigrationTest : public ::testing::Test {
 protected:
  DefaultsMigrationTest() {
    old.set("searchEngine", "duck");
    old.set("archiveAfterHours", 12);
    // The explicit length of 8 is needed because the data begins with a NUL byte: built from the
    // literal alone, the string would end there and be empty.
    old.setData("sidebarWindows", std::string("\x00\x01layout", 8));
  }

  void migrate() { DefaultsMigration::run(ours.persistentDomain(DefaultsMigration::oldDomain), ours); }

  // Declared before both domains because members are built in this order and each of them takes
  // folder.path(). It is also destroyed last.
  TempFolder folder;
  base::Defaults old{std::string(DefaultsMigration::oldDomain), folder.path()};
  base::Defaults ours{"dev.drennick.quorvel", folder.path()};
};

TEST_F(DefaultsMigrationTest, CopiesEveryKeyWeLackKeepsOursAndSetsTheFlag) {
  ours.set("archiveAfterHours", 48);

  migrate();

  EXPECT_EQ(ours.stringValue("searchEngine"), "duck");
  EXPECT_EQ(ours.intValue("archiveAfterHours"), 48) << "our own value wins";
  EXPECT_EQ(ours.dataValue("sidebarWindows"), std::string("\x00\x01layout", 8));
  EXPECT_EQ(ours.boolValue("migratedFromPennaroy"), true);
  EXPECT_EQ(old.stringValue("searchEngine"), "duck") << "the old domain is left as it is";
}

TEST_F(DefaultsMigrationTest, RunsOnlyOnce) {
  migrate();
  ours.remove("searchEngine");
  // One copied key is gone and one key is new, so a second copy would show up either way.
  old.set("newInOldBuild", true);

  migrate();

  EXPECT_FALSE(ours.contains("searchEngine"));
  EXPECT_FALSE(ours.contains("newInOldBuild"));
}

TEST_F(DefaultsMigrationTest, CopiesNothingWhenTheFlagIsAlreadySet) {
  ours.set("migratedFromPennaroy", true);

  migrate();

  EXPECT_FALSE(ours.contains("searchEngine"));
}

TEST_F(DefaultsMigrationTest, WithoutAnOldDomainOnlySetsTheFlag) {
  struct Case {
    const char* name;
    std::optional<json> from;
  };
  const Case cases[] = {
      {"absent", std::nullopt},
      {"not an object", json::array({1, 2})},
      {"empty", json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps the flag set by one case from stopping the next.
    TempFolder config;
    base::Defaults target("dev.drennick.quorvel", config.path());
    target.set("paused", false);

    DefaultsMigration::run(c.from, target);

    auto everything = target.persistentDomain("dev.drennick.quorvel");
    ASSERT_TRUE(everything);
    // Comparing the whole domain, not single keys, also catches any stray key written from a
    // malformed source.
    EXPECT_EQ(*everything, (json{{"paused", false}, {"migratedFromPennaroy", true}}));
  }
}

}  // namespace
