/*
 * Makes 32-byte keys, either from OpenSSL's random generator or by copying given bytes, and hands
 * back a failure or nothing rather than a partly filled key.
 */
#include "SidebarCore/SymmetricKey.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <string>

namespace sidebar {

base::Result<SymmetricKey> SymmetricKey::random() {
  SymmetricKey key;
  if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) {
    return base::Result<SymmetricKey>::failure("cannot make a key: the random source failed (" +
                                               std::to_string(ERR_get_error()) + ")");
  }
  return key;
}

std::optional<SymmetricKey> SymmetricKey::fromBytes(std::string_view raw) {
  // Must precede the copy, which has no bound: 33 bytes would run past the array.
  if (raw.size() != size) return std::nullopt;
  SymmetricKey key;
  std::copy(raw.begin(), raw.end(), reinterpret_cast<char*>(key.bytes.data()));
  return key;
}

}  // namespace sidebar
