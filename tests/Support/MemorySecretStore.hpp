#pragma once

// An in-memory secret store for tests: secrets by (service, account), with
// switches to make it refuse, and a hook that runs after every stored secret
// (to change what a later read gives back).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Base/SecretStore.hpp"

namespace testsupport {

class MemorySecretStore final : public base::SecretStore {
 public:
  std::map<std::pair<std::string, std::string>, std::string> secrets;
  bool refuseGet = false;
  bool refuseSet = false;
  int gets = 0;
  int sets = 0;
  std::function<void(MemorySecretStore&)> afterSet;

  base::Result<std::optional<std::string>> get(std::string_view service,
                                               std::string_view account) override {
    ++gets;
    if (refuseGet) return base::Error{"the secret service is not available"};
    auto it = secrets.find({std::string(service), std::string(account)});
    if (it == secrets.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }

  base::Status set(std::string_view service, std::string_view account,
                   std::string_view secret) override {
    ++sets;
    if (refuseSet) return base::Error{"the user denied access"};
    secrets[{std::string(service), std::string(account)}] = std::string(secret);
    if (afterSet) afterSet(*this);
    return base::success();
  }

  base::Status remove(std::string_view service, std::string_view account) override {
    secrets.erase({std::string(service), std::string(account)});
    return base::success();
  }
};

}  // namespace testsupport
