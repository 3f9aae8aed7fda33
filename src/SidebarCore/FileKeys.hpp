#pragma once

// The storage key kept in a file of exactly 32 raw bytes, mode 0600; used in
// test mode with "dev.key" in the data folder.
//
// A key is made only when the file does not exist. A file of another length
// is renamed aside as "<name>.bad-<Unix seconds>" (never overwritten) and a
// new key takes its place; the state sealed with the old key then no longer
// opens, but the old bytes are kept. Any other read failure (a folder in the
// way, no permission) fails, and the file is left as it is.

#include <filesystem>
#include <memory>

#include "Base/Clock.hpp"
#include "SidebarCore/KeyProvider.hpp"

namespace sidebar {

class FileKeys final : public KeyProvider {
 public:
  // `clock` names the file set aside; the system clock when none is given.
  explicit FileKeys(std::filesystem::path url, std::shared_ptr<const base::Clock> clock = nullptr);

  std::filesystem::path url;

  base::Result<SymmetricKey> key() override;

 private:
  base::Result<SymmetricKey> makeKey();
  base::Status setAside();

  std::shared_ptr<const base::Clock> clock_;
};

}  // namespace sidebar
