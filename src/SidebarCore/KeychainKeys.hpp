#pragma once

// The storage key kept in the desktop's secret store (the "keychain") under
// `service` and the account "storage-key".
//
// When the store holds no key yet, the key is taken over from the legacy key
// file (when it holds exactly 32 bytes) or made at random, and added to the
// store. An adopted key file is then removed, but only after the key has been
// read back from the store unchanged: a key left in the clear beside the
// state it seals would defeat the seal. A legacy file of another length is
// left as it is.
//
// A store that refuses (no Secret Service, locked, denied) fails the call;
// nothing falls back to a key file.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Base/SecretStore.hpp"
#include "SidebarCore/KeyProvider.hpp"

namespace sidebar {

class KeychainKeys final : public KeyProvider {
 public:
  static constexpr std::string_view account = "storage-key";

  // Stores the arguments; touches nothing.
  KeychainKeys(std::shared_ptr<base::SecretStore> secrets, std::string service,
               std::optional<std::filesystem::path> legacy);

  std::string service;
  std::optional<std::filesystem::path> legacy;

  base::Result<SymmetricKey> key() override;

 private:
  std::optional<SymmetricKey> legacyKey() const;
  void removeLegacy(const SymmetricKey& adopted);

  std::shared_ptr<base::SecretStore> secrets_;
};

}  // namespace sidebar
