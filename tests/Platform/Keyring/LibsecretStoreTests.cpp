/*
 * Tests LibsecretStore against a real keyring, first alone and then beneath KeychainKeys. Secrets
 * are filed under a service and an account, and they outlast both the store object and the single
 * test. SetUp therefore clears the pairs in use before each test. The last test follows a key from
 * a legacy file into the store and reads it back through a second store object.
 */
#include "Platform/LibsecretStore.hpp"

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "SidebarCore/KeychainKeys.hpp"
#include "Support/TempFolder.hpp"

namespace {

using platform::LibsecretStore;

// Raw bytes, as a storage key is: NUL, high bytes, no text encoding.
const std::string keyBytes("\x00\x01\xfe\xff key bytes, 32 long \x00\x7f\x80\x81\x82", 32);

// The keyring lives as long as the test program, so each test starts from
// an empty one.
class LibsecretStoreTest : public ::testing::Test {
 protected:
  // Clears all four pairings of the two services and two accounts. A test that uses another name
  // must add it here, or its secret will leak into later tests. Removing an absent secret
  // succeeds, so this also works on the first run.
  void SetUp() override {
    for (const char* service : {"Drennick", "Other"}) {
      for (const char* account : {"storage-key", "other-account"}) {
        ASSERT_TRUE(store.remove(service, account));
      }
    }
  }

  LibsecretStore store;
};

TEST_F(LibsecretStoreTest, StoresReplacesAndRemovesRawBytes) {

  // The result has two levels: the outer one tells whether the lookup worked, the inner one
  // whether a secret exists. An absent secret is a success without a value.
  auto before = store.get("Drennick", "storage-key");
  ASSERT_TRUE(before) << before.message();
  EXPECT_FALSE(before->has_value());

  ASSERT_TRUE(store.set("Drennick", "storage-key", keyBytes));
  auto stored = store.get("Drennick", "storage-key");
  ASSERT_TRUE(stored) << stored.message();
  // The key begins with a NUL, so a store that treated it as a C string would return nothing of
  // it.
  EXPECT_EQ(*stored, keyBytes);

  const std::string replacement(32, 'r');
  ASSERT_TRUE(store.set("Drennick", "storage-key", replacement));
  EXPECT_EQ(store.get("Drennick", "storage-key").value(), replacement);

  ASSERT_TRUE(store.remove("Drennick", "storage-key"));
  EXPECT_FALSE(store.get("Drennick", "storage-key").value().has_value());
  EXPECT_TRUE(store.remove("Drennick", "storage-key")) << "removing nothing is no error";
}

TEST_F(LibsecretStoreTest, KeepsSecretsApartByServiceAndAccount) {
  ASSERT_TRUE(store.set("Drennick", "storage-key", "one"));
  ASSERT_TRUE(store.set("Drennick", "other-account", "two"));
  ASSERT_TRUE(store.set("Other", "storage-key", "three"));

  EXPECT_EQ(store.get("Drennick", "storage-key").value(), "one");
  EXPECT_EQ(store.get("Drennick", "other-account").value(), "two");
  EXPECT_EQ(store.get("Other", "storage-key").value(), "three");
  // Both halves of this pair are in use, but never together, so a lookup that matched on one half
  // alone would find something.
  EXPECT_FALSE(store.get("Other", "other-account").value().has_value());
}

TEST_F(LibsecretStoreTest, TheKeychainKeyAdoptsALegacyFileThroughTheSecretService) {
  testsupport::TempFolder folder;
  const auto legacy = folder / "dev.key";
  // The temporary stream is flushed and closed at the end of this statement, before key() reads
  // the file.
  std::ofstream(legacy, std::ios::binary) << keyBytes;
  auto secrets = std::make_shared<LibsecretStore>();

  auto key = sidebar::KeychainKeys(secrets, "Drennick", legacy).key();

  ASSERT_TRUE(key) << key.message();
  EXPECT_EQ(key->view(), keyBytes);
  EXPECT_FALSE(std::filesystem::exists(legacy));
  // A later launch finds it in the store.
  auto again = sidebar::KeychainKeys(std::make_shared<LibsecretStore>(), "Drennick", legacy).key();
  ASSERT_TRUE(again) << again.message();
  // The file is gone by now and the store object is new, so an equal key must have come from the
  // keyring.
  EXPECT_EQ(*again, *key);
}

}  // namespace
