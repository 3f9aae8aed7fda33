#pragma once

// A store of small secrets kept by the desktop session (the "keychain"),
// addressed by a service and an account name. The core asks for its storage
// key through this interface; the platform implements it over the Secret
// Service, and tests use an in-memory store.
//
// Secrets are raw bytes (they may hold NUL). Implementations never log a
// secret.

#include <optional>
#include <string>
#include <string_view>

#include "Base/Result.hpp"

namespace base {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The secret stored for `service` and `account`; absent when there is none.
  // Fails when the store cannot answer (no service, locked, refused).
  virtual Result<std::optional<std::string>> get(std::string_view service,
                                                 std::string_view account) = 0;

  // Stores `secret` for `service` and `account`, replacing one stored before.
  virtual Status set(std::string_view service, std::string_view account,
                     std::string_view secret) = 0;

  // Removes the secret for `service` and `account`; removing one that is not
  // there is no error.
  virtual Status remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace base
