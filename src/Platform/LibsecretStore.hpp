#pragma once

// The desktop's secret store over the Secret Service (gnome-keyring, KWallet,
// KeePassXC, ...) through libsecret. Each secret is an item of the default
// collection with the attributes "service" and "account" under the schema
// "org.freedesktop.Secret.Generic", so `secret-tool lookup service Drennick
// account storage-key` finds the storage key. Values are stored as binary
// ("application/octet-stream"), so any bytes survive.
//
// Calls block until the service answers (D-Bus's own timeout bounds them).
// Main thread only.

#include "Base/SecretStore.hpp"

namespace platform {

class LibsecretStore final : public base::SecretStore {
 public:
  base::Result<std::optional<std::string>> get(std::string_view service,
                                               std::string_view account) override;
  base::Status set(std::string_view service, std::string_view account,
                   std::string_view secret) override;
  base::Status remove(std::string_view service, std::string_view account) override;
};

}  // namespace platform
