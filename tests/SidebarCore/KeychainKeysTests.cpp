/*
 * Checks where KeychainKeys gets its 32-byte key: the secret store first, then a 32-byte legacy
 * file that it adopts, and otherwise a random key that it stores. Each test arranges an in-memory
 * store and a file in a temporary folder, calls key(), then inspects the result, the store and the
 * file. The fixture holds both, so the loops over cases set them up again before each call. A
 * store that refuses the first read or the write must surface as an error, with the file
 * untouched.
 */
#include "SidebarCore/KeychainKeys.hpp"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Support/MemorySecretStore.hpp"
#include "Support/TempFolder.hpp"

namespace {

using ::testing::HasSubstr;
using sidebar::KeychainKeys;
using testsupport::MemorySecretStore;
using testsupport::contentOf;
using testsupport::TempFolder;

const std::pair<std::string, std::string> item{"Drennick", "storage-key"};

void put(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // key() reads them. Binary mode keeps them unchanged, and earlier content is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

class KeychainKeysTest : public ::testing::Test {
 protected:
  std::filesystem::path legacy() const { return folder / "dev.key"; }
  // Builds a new object around the current store on each call, so a second call cannot answer from
  // the first object's memory and a loop may swap the store.
  KeychainKeys keys() const { return KeychainKeys(secrets, "Drennick", legacy()); }

  TempFolder folder;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  // The explicit length is needed because the text holds a zero byte: 25 characters, six escaped
  // bytes and the literal's closing zero make 32.
  const std::string legacyBytes = std::string("legacy key, 32 bytes long\0\x01\x02\x03\x04\xff", 32);
};

TEST_F(KeychainKeysTest, ReturnsTheStoredKeyAndLeavesAnyKeyFileAlone) {
  const std::string stored(32, 's');
  secrets->secrets[item] = stored;
  put(legacy(), legacyBytes);

  auto key = keys().key();

  ASSERT_TRUE(key) << key.message();
  EXPECT_EQ(key->view(), stored);
  EXPECT_EQ(secrets->sets, 0);
  EXPECT_EQ(contentOf(legacy()), legacyBytes);
}

TEST_F(KeychainKeysTest, AdoptsALegacyKeyFileAndRemovesItOnceTheStoreGivesTheKeyBack) {
  put(legacy(), legacyBytes);

  auto key = keys().key();

  ASSERT_TRUE(key) << key.message();
  EXPECT_EQ(key->view(), legacyBytes);
  EXPECT_EQ(secrets->secrets[item], legacyBytes);
  EXPECT_FALSE(std::filesystem::exists(legacy())) << "the key stays in the clear beside the state";
  auto again = keys().key();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *key);
  EXPECT_EQ(secrets->sets, 1);
}

TEST_F(KeychainKeysTest, KeepsTheLegacyFileWhenTheStoreDoesNotGiveTheKeyBack) {
  struct Case {
    const char* name;
    std::function<void(MemorySecretStore&)> afterSet;
  };
  // Each hook spoils the store differently, so the key cannot be confirmed there and the file
  // remains its only good copy.
  const Case cases[] = {
      {"reading back is refused", [](MemorySecretStore& s) { s.refuseGet = true; }},
      {"the item is gone", [](MemorySecretStore& s) { s.secrets.clear(); }},
      {"another key stands there", [](MemorySecretStore& s) { s.secrets[item] = std::string(32, 'x'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secrets = std::make_shared<MemorySecretStore>();
    secrets->afterSet = c.afterSet;
    put(legacy(), legacyBytes);

    auto key = keys().key();

    ASSERT_TRUE(key) << key.message();
    // The caller still gets the legacy key, even in the last case, where the store now holds 32
    // times 'x'.
    EXPECT_EQ(key->view(), legacyBytes);
    EXPECT_EQ(contentOf(legacy()), legacyBytes);
  }
}

TEST_F(KeychainKeysTest, MakesARandomKeyWhenThereIsNoLegacyKeyAndLeavesTheFileAsItStands) {
  struct Case {
    const char* name;
    std::optional<std::string> legacyContent;  // nothing: no file
  };
  const Case cases[] = {
      {"no legacy file", std::nullopt},
      {"31 bytes", std::string(31, 'k')},
      {"33 bytes", std::string(33, 'k')},
      {"empty", std::string()},
  };
  std::set<std::string> madeKeys;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secrets = std::make_shared<MemorySecretStore>();
    // Clears what the previous case left, or "no legacy file" would depend on its place in the
    // table.
    std::filesystem::remove(legacy());
    if (c.legacyContent) put(legacy(), *c.legacyContent);

    auto key = keys().key();

    ASSERT_TRUE(key) << key.message();
    EXPECT_EQ(secrets->secrets[item], key->view());
    madeKeys.insert(std::string(key->view()));
    if (c.legacyContent) {
      EXPECT_EQ(contentOf(legacy()), *c.legacyContent);
    } else {
      EXPECT_FALSE(std::filesystem::exists(legacy()));
    }
  }
  // The set drops duplicates, so four cases give four entries only if no key repeats.
  EXPECT_EQ(madeKeys.size(), std::size(cases)) << "every key is fresh";
}

TEST_F(KeychainKeysTest, WithoutALegacyPathMakesARandomKey) {
  KeychainKeys keys(secrets, "Drennick", std::nullopt);

  auto key = keys.key();

  ASSERT_TRUE(key);
  EXPECT_EQ(secrets->secrets[item], key->view());
}

TEST_F(KeychainKeysTest, FailsWithTheStoresErrorWhenItRefusesAndNeverFallsBackToAFile) {
  struct Case {
    const char* name;
    bool refuseGet;
    bool refuseSet;
    const char* message;
  };
  const Case cases[] = {
      {"reading refused", true, false, "the secret service is not available"},
      {"adding refused", false, true, "the user denied access"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secrets = std::make_shared<MemorySecretStore>();
    secrets->refuseGet = c.refuseGet;
    secrets->refuseSet = c.refuseSet;
    // A usable key file is present in both cases, so an error shows that the store's refusal wins
    // over it.
    put(legacy(), legacyBytes);

    auto key = keys().key();

    ASSERT_FALSE(key);
    EXPECT_THAT(key.message(), HasSubstr(c.message));
    EXPECT_EQ(contentOf(legacy()), legacyBytes);
    EXPECT_TRUE(secrets->secrets.empty());
  }
}

TEST_F(KeychainKeysTest, FailsOnAStoredItemThatIsNotAKeyAndLeavesItAlone) {
  // This text is 21 characters long, not 32, and the error has to state that length.
  secrets->secrets[item] = "a password, not a key";

  auto key = keys().key();

  ASSERT_FALSE(key);
  EXPECT_THAT(key.message(), HasSubstr("21 bytes"));
  EXPECT_EQ(secrets->secrets[item], "a password, not a key");
  EXPECT_EQ(secrets->sets, 0);
}

}  // namespace
