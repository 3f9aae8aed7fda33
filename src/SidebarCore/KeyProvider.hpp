#pragma once

// Where the storage key comes from: the key store (KeychainKeys) normally, a
// key file (FileKeys) in test mode.

#include "Base/Result.hpp"
#include "SidebarCore/SymmetricKey.hpp"

namespace sidebar {

class KeyProvider {
 public:
  virtual ~KeyProvider() = default;
  // The key, or a readable error (which never contains key bytes). Asked
  // afresh on every save and for every file a load tries.
  virtual base::Result<SymmetricKey> key() = 0;
};

}  // namespace sidebar
