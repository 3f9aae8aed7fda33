/*
 * Fetches the storage key from the secret store on every call, without caching it, and puts one
 * there when the store answers that it has none. A refusal and an empty answer are kept apart,
 * since only the empty one may lead to a new key. The legacy file is read before the store is
 * written and removed last.
 */
#include "SidebarCore/KeychainKeys.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Log.hpp"

namespace sidebar {

namespace {

// A legacy key file is 32 bytes; a larger file is not one.
constexpr std::size_t maxLegacyBytes = 64 * 1024;

}  // namespace

KeychainKeys::KeychainKeys(std::shared_ptr<base::SecretStore> secrets, std::string service,
                           std::optional<std::filesystem::path> legacy)
    : service(std::move(service)), legacy(std::move(legacy)), secrets_(std::move(secrets)) {
  QV_CHECK(secrets_ != nullptr);
}

base::Result<SymmetricKey> KeychainKeys::key() {
  using R = base::Result<SymmetricKey>;
  auto stored = secrets_->get(service, account);
  if (!stored) return R::failure("the key store refused the storage key: " + stored.message());
  if (stored->has_value()) {
    if (auto key = SymmetricKey::fromBytes(**stored)) return *key;
    // Not ours to replace: another program may own it. Saving and loading
    // fail until the user removes it.
    return R::failure("the key store holds a storage key of " + std::to_string((*stored)->size()) +
                      " bytes for service \"" + service + "\", not 32");
  }

  auto adopted = legacyKey();
  auto key = adopted ? R(*adopted) : SymmetricKey::random();
  // Making a random key can fail too; nothing has been stored by then.
  if (!key) return key;
  // The key is handed out only once it is stored: state sealed with an unstored key could not be
  // opened by a later call.
  if (auto added = secrets_->set(service, account, key->view()); !added) {
    return R::failure("the key store refused the storage key: " + added.message());
  }
  if (adopted) removeLegacy(*adopted);
  return key;
}

std::optional<SymmetricKey> KeychainKeys::legacyKey() const {
  // No path, a failed read and an absent file all give no key, so key() goes on to a random one.
  if (!legacy) return std::nullopt;
  auto read = base::readFileIfPresent(*legacy, maxLegacyBytes);
  if (!read || !read->has_value()) return std::nullopt;
  return SymmetricKey::fromBytes(**read);
}

void KeychainKeys::removeLegacy(const SymmetricKey& adopted) {
  auto back = secrets_->get(service, account);
  if (!back || !back->has_value() || **back != adopted.view()) {
    base::logLine("the key store did not give back the adopted key; keeping " + legacy->string());
    return;
  }
  // A file that is already gone counts as removed; other failures are only logged, as the key
  // itself is stored.
  if (::unlink(legacy->c_str()) != 0 && errno != ENOENT) {
    base::logLine("cannot remove the adopted key file " + legacy->string() + ": " +
                  base::errnoText(errno));
  }
}

}  // namespace sidebar
